#pragma once

// AES-256-GCM with a 96-bit nonce and a 128-bit tag, working in place.

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "table/secret.h"

namespace zephane::table {

inline constexpr std::size_t nonce_size = 12;
inline constexpr std::size_t tag_size = 16;

class GcmCipher {
 public:
  enum class Direction { encrypt, decrypt };

  // None when the cipher cannot be keyed.
  static std::optional<GcmCipher> create(Direction direction, const TableKey& key,
                                         std::span<const std::uint8_t, nonce_size> nonce);

  // Encrypts `data` in place and gives its tag over `associated` and the ciphertext.
  bool seal(std::span<const std::uint8_t> associated, std::span<std::uint8_t> data,
            std::span<std::uint8_t, tag_size> tag);

  // Decrypts `data` in place; false when `tag` does not match (compared in constant
  // time). On false the caller must discard `data` unread.
  bool open(std::span<const std::uint8_t> associated, std::span<std::uint8_t> data,
            std::span<const std::uint8_t, tag_size> tag);

 private:
  struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const noexcept;
  };
  using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

  GcmCipher(Direction direction, Context context);
  bool update(std::span<const std::uint8_t> associated, std::span<std::uint8_t> data);
  bool finish();

  Direction direction_;
  Context context_;
};

}  // namespace zephane::table
