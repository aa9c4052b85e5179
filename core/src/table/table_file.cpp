/*
 * Turns a table into a password-protected file and back. The file is a 48-byte header (signature,
 * Argon2 parameters, salt, nonce), then the encrypted JSON, then the tag. Writing draws the salt
 * and nonce, derives the key, serializes the table and encrypts it inside the output buffer.
 * Reading takes the parameters, salt and nonce from the header to derive the same key, and parses
 * the JSON only after the tag has been checked. The header is also given to seal and open, so both
 * need the same bytes.
 */
#include "zephane/table/table_file.h"

#include <algorithm>
#include <array>
#include <string>

#include "table/aes_gcm.h"
#include "table/key_derivation.h"
#include "table/secret.h"
#include "table/table_file_internal.h"
#include "table/table_json.h"
#include "zephane/text/unicode.h"

namespace zephane::table {

namespace {

constexpr std::array<std::uint8_t, 8> magic{'Z', 'P', 'T', 'A', 'B', 'L', 'E', 0x01};
constexpr std::size_t memory_offset = 8;
constexpr std::size_t passes_offset = 12;
constexpr std::size_t lanes_offset = 16;
// The salt has the 16 bytes from here up to the nonce at 36.
constexpr std::size_t salt_offset = 20;
constexpr std::size_t nonce_offset = 36;
// 36 plus a 12-byte nonce makes 48; a nonce or header size that no longer fits stops the build.
static_assert(nonce_offset + nonce_size == table_header_size);

constexpr std::size_t min_file_size = table_header_size + tag_size;
constexpr std::size_t min_password_chars = 8;

// The AES-GCM limits on one message.
constexpr std::uint64_t max_plaintext_size = std::uint64_t{1} << 36;
constexpr std::uint64_t max_ciphertext_size = (std::uint64_t{1} << 36) + 16;

// What a file may make the reader spend: at most 1 GiB and 20 passes.
constexpr Argon2Params least_params{.memory_kib = 8, .passes = 1, .lanes = 1};
constexpr Argon2Params most_params{.memory_kib = 1048576, .passes = 20, .lanes = 16};

constexpr std::string_view not_a_table_error =
    "Ce fichier n'est pas une table de correspondance Zephane.";
constexpr std::string_view out_of_bounds_error =
    "Table de correspondance illisible (paramètres invalides).";
constexpr std::string_view wrong_password_error = "Mot de passe incorrect, ou fichier modifié.";
constexpr std::string_view unreadable_table_error = "Table de correspondance illisible : ";
constexpr std::string_view invalid_key_error = "Clé invalide";
constexpr std::string_view encryption_error = "Chiffrement impossible";

using Header = std::array<std::uint8_t, table_header_size>;

// Lowest byte first whatever the machine's own order, so files can move between machines: 65536 is
// stored as 00 00 01 00.
void put_u32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The inverse of put_u32: starts from the highest byte, at[3], and shifts the others in below it.
std::uint32_t read_u32(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

Header make_header(const Argon2Params& params, std::span<const std::uint8_t, salt_size> salt,
                   std::span<const std::uint8_t, nonce_size> nonce) {
  Header header{};
  std::ranges::copy(magic, header.begin());
  put_u32(header.data() + memory_offset, params.memory_kib);
  put_u32(header.data() + passes_offset, params.passes);
  put_u32(header.data() + lanes_offset, params.lanes);
  std::ranges::copy(salt, header.begin() + salt_offset);
  std::ranges::copy(nonce, header.begin() + nonce_offset);
  return header;
}

bool within_bounds(const Argon2Params& params) {
  return params.memory_kib >= least_params.memory_kib &&
         params.memory_kib <= most_params.memory_kib && params.passes >= least_params.passes &&
         params.passes <= most_params.passes && params.lanes >= least_params.lanes &&
         params.lanes <= most_params.lanes;
}

}  // namespace

Result<std::vector<std::uint8_t>> encrypt_table_with(const Table& table, std::string_view password,
                                                     const TableWriteOptions& options) {
  // This minimum applies to writing only; decrypt_table does not check the length.
  if (text::count_chars(password) < min_password_chars) {
    return fail("Le mot de passe doit contenir au moins " + std::to_string(min_password_chars) +
                " caractères.");
  }
  std::array<std::uint8_t, salt_size> salt{};
  std::array<std::uint8_t, nonce_size> nonce{};
  // Both are drawn anew for each file, because GCM loses its protection when a nonce is used twice
  // with one key.
  if (!options.random(salt) || !options.random(nonce)) {
    return fail(std::string(encryption_error) + " : la source aléatoire du système ne répond pas.");
  }
  // options.argon2 must lie within least_params and most_params, or decrypt_table will refuse the
  // file.
  const Header header = make_header(options.argon2, salt, nonce);

  auto key = derive_table_key(password, salt, options.argon2);
  if (!key) return std::unexpected(std::move(key).error());
  auto cipher = GcmCipher::create(GcmCipher::Direction::encrypt, *key, nonce);
  if (!cipher) return fail(std::string(invalid_key_error));

  const SecretBytes plaintext = write_table_json(table);
  if (plaintext.size() > max_plaintext_size) return fail(std::string(encryption_error));

  // Allocated once at its final size, so the plaintext copied into it is not left behind in a
  // smaller block by a later growth.
  std::vector<std::uint8_t> file(table_header_size + plaintext.size() + tag_size);
  std::ranges::copy(header, file.begin());
  const std::span<std::uint8_t> body(file.data() + table_header_size, plaintext.size());
  std::ranges::copy(plaintext, body.begin());
  const std::span<std::uint8_t, tag_size> tag(file.data() + table_header_size + plaintext.size(),
                                              tag_size);
  if (!cipher->seal(header, body, tag)) {
    // This vector has no wiping allocator, and after a failed seal it may still hold plaintext.
    wipe_bytes(file.data(), file.size());
    return fail(std::string(encryption_error));
  }
  return file;
}

Result<std::vector<std::uint8_t>> encrypt_table(const Table& table, std::string_view password) {
  return encrypt_table_with(table, password, TableWriteOptions{});
}

Result<Table> decrypt_table(std::span<const std::uint8_t> file, std::string_view password) {
  // The size test comes first: it keeps the header reads below in range and the subtraction for
  // ciphertext_size from wrapping.
  if (file.size() < min_file_size || !std::ranges::equal(file.first(magic.size()), magic)) {
    return fail(std::string(not_a_table_error));
  }
  const Argon2Params params{.memory_kib = read_u32(file.data() + memory_offset),
                            .passes = read_u32(file.data() + passes_offset),
                            .lanes = read_u32(file.data() + lanes_offset)};
  // These numbers come from the file and set the memory and time the derivation takes, so they are
  // checked before it runs.
  if (!within_bounds(params)) return fail(std::string(out_of_bounds_error));

  const auto header = file.first<table_header_size>();
  auto key = derive_table_key(password, header.subspan<salt_offset, salt_size>(), params);
  if (!key) return std::unexpected(std::move(key).error());
  auto cipher = GcmCipher::create(GcmCipher::Direction::decrypt, *key,
                                  header.subspan<nonce_offset, nonce_size>());
  if (!cipher) return fail(std::string(invalid_key_error));

  const std::size_t ciphertext_size = file.size() - min_file_size;
  if (ciphertext_size > max_ciphertext_size) return fail(std::string(wrong_password_error));
  // Decryption happens in place, so the bytes are copied into a buffer that is wiped on every
  // return.
  SecretBytes body(file.begin() + table_header_size, file.end());
  const std::span<std::uint8_t> ciphertext(body.data(), ciphertext_size);
  const std::span<const std::uint8_t, tag_size> tag(body.data() + ciphertext_size, tag_size);
  // Nothing in the body may be used before this succeeds. A wrong password and an altered file
  // both show up as a tag mismatch, so they share one message.
  if (!cipher->open(header, ciphertext, tag)) return fail(std::string(wrong_password_error));

  // The view borrows from body, which must stay alive and unchanged until parsing ends.
  auto table = read_table_json(
      std::string_view(reinterpret_cast<const char*>(ciphertext.data()), ciphertext.size()));
  if (!table) return fail(std::string(unreadable_table_error) + table.error());
  return table;
}

}  // namespace zephane::table
