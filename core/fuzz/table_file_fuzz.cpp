// The strict JSON reader of correspondence tables, behind the decryption of a table file:
// each input is the plaintext of a file sealed with a known password and cheap key
// derivation, so every input reaches the reader through the whole decryption.

#include <array>
#include <cstdlib>
#include <vector>

#include "fuzz_target.h"
#include "table/aes_gcm.h"
#include "table/key_derivation.h"
#include "table/table_file_internal.h"
#include "zephane/table/table_file.h"

namespace {

using namespace zephane::table;

constexpr std::string_view password = "mot de passe du fuzz";
constexpr Argon2Params cheap{.memory_kib = 8, .passes = 1, .lanes = 1};

// Salt and nonce are zero bytes: the key of every input is the same, derived once.
bool zero_bytes(std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  return true;
}

struct Sealing {
  std::vector<std::uint8_t> header;
  TableKey key;
};

const Sealing& sealing() {
  static const Sealing made = [] {
    auto empty = encrypt_table_with(Table{}, password, {.argon2 = cheap, .random = zero_bytes});
    auto key = derive_table_key(password, std::array<std::uint8_t, salt_size>{}, cheap);
    if (!empty || !key) std::abort();
    return Sealing{{empty->begin(), empty->begin() + table_header_size}, std::move(*key)};
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Sealing& made = sealing();
  std::vector<std::uint8_t> file = made.header;
  file.insert(file.end(), data, data + size);
  file.resize(file.size() + tag_size);
  auto cipher = GcmCipher::create(GcmCipher::Direction::encrypt, made.key,
                                  std::array<std::uint8_t, nonce_size>{});
  const std::span<std::uint8_t> body(file.data() + table_header_size, size);
  const std::span<std::uint8_t, tag_size> tag(file.data() + table_header_size + size, tag_size);
  if (!cipher || !cipher->seal(made.header, body, tag)) std::abort();
  decrypt_table(file, password);
  return 0;
}
