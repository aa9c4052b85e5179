#include "common/secret_text.h"

#include <string.h>

#include <utility>

namespace zephane::app {

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    bytes_ = std::exchange(other.bytes_, {});
  }
  return *this;
}

void SecretText::wipe() noexcept { wipe_bytes(bytes_.data(), bytes_.size()); }

void wipe_bytes(char* data, std::size_t size) noexcept {
  if (data != nullptr) ::explicit_bzero(data, size);
}

}  // namespace zephane::app
