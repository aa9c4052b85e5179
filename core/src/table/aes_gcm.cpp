/*
 * Encrypts or decrypts one message in place with OpenSSL's AES-256-GCM. create fixes the
 * direction, key and nonce in a context the object owns; seal and open then share update, which
 * feeds the associated data before the text, and finish, which closes the computation. Nothing
 * here sets a new nonce afterwards, so an object serves one seal or one open.
 */
#include "table/aes_gcm.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <utility>

namespace zephane::table {

namespace {

// The cipher takes lengths as int: longer inputs go through in pieces.
constexpr std::size_t max_piece = std::size_t{1} << 30;

// OpenSSL reports failure as 0 or a negative value, so only a positive status counts. The thread's
// error queue is emptied, or a later OpenSSL call could find the old error there.
bool succeeded(int status) {
  if (status > 0) return true;
  ERR_clear_error();
  return false;
}

}  // namespace

void GcmCipher::ContextFree::operator()(EVP_CIPHER_CTX* context) const noexcept {
  EVP_CIPHER_CTX_free(context);  // also cleanses the key schedule
}

GcmCipher::GcmCipher(Direction direction, Context context)
    : direction_(direction), context_(std::move(context)) {}

std::optional<GcmCipher> GcmCipher::create(Direction direction, const TableKey& key,
                                           std::span<const std::uint8_t, nonce_size> nonce) {
  Context context(EVP_CIPHER_CTX_new());
  if (!context) return std::nullopt;
  const int encrypting = direction == Direction::encrypt ? 1 : 0;
  // The order matters: the cipher comes first because the nonce length is set on a context that
  // already has one, and the key and nonce come last so that the nonce is read at that length.
  if (!succeeded(EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr,
                                   encrypting)) ||
      !succeeded(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN,
                                     static_cast<int>(nonce_size), nullptr)) ||
      !succeeded(EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data(),
                                   encrypting))) {
    return std::nullopt;
  }
  return GcmCipher(direction, std::move(context));
}

bool GcmCipher::update(std::span<const std::uint8_t> associated, std::span<std::uint8_t> data) {
  int written = 0;
  // A null output pointer marks the input as associated data, which counts towards the tag but
  // yields no bytes.
  if (!succeeded(EVP_CipherUpdate(context_.get(), nullptr, &written, associated.data(),
                                  static_cast<int>(associated.size())))) {
    return false;
  }
  for (std::size_t offset = 0; offset < data.size(); offset += max_piece) {
    const std::size_t piece = std::min(max_piece, data.size() - offset);
    std::uint8_t* at = data.data() + offset;
    if (!succeeded(EVP_CipherUpdate(context_.get(), at, &written, at, static_cast<int>(piece))) ||
        static_cast<std::size_t>(written) != piece) {
      return false;
    }
  }
  return true;
}

bool GcmCipher::finish() {
  // GCM gives no bytes here; the buffer only satisfies the interface.
  std::uint8_t unused[EVP_MAX_BLOCK_LENGTH];
  int written = 0;
  return succeeded(EVP_CipherFinal_ex(context_.get(), unused, &written));
}

bool GcmCipher::seal(std::span<const std::uint8_t> associated, std::span<std::uint8_t> data,
                     std::span<std::uint8_t, tag_size> tag) {
  if (direction_ != Direction::encrypt || !update(associated, data)) return false;
  // The tag can be read only once finish has closed the computation.
  return finish() && succeeded(EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_GET_TAG,
                                                   static_cast<int>(tag_size), tag.data()));
}

bool GcmCipher::open(std::span<const std::uint8_t> associated, std::span<std::uint8_t> data,
                     std::span<const std::uint8_t, tag_size> tag) {
  if (direction_ != Direction::decrypt) return false;
  // The library keeps its own copy of the expected tag and compares all 16 bytes in
  // constant time in the final step.
  if (!succeeded(EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_SET_TAG,
                                     static_cast<int>(tag_size),
                                     const_cast<std::uint8_t*>(tag.data()))) ||
      !update(associated, data)) {
    return false;
  }
  return finish();
}

}  // namespace zephane::table
