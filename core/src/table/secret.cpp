/*
 * Overwrites a block with zeros through OpenSSL, skipping null.
 */
#include "table/secret.h"

#include <openssl/crypto.h>

namespace zephane::table {

void wipe_bytes(void* data, std::size_t size) noexcept {
  if (data != nullptr) OPENSSL_cleanse(data, size);
}

}  // namespace zephane::table
