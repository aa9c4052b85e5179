/*
 * Checks the encrypted table file from both sides: what the writer produces and what the reader
 * accepts or refuses, with the exact message. The layout relied on is 8 bytes of magic and
 * version, three little-endian 32-bit Argon2 costs at 8, 12 and 16, the salt at 20, the nonce at
 * 36, the ciphertext from 48 and a 16-byte tag at the end. Most tests take a file from cheap_file,
 * alter it and pass it to decrypt_error. The golden tests instead pin the format to a stored
 * fixture, with the random bytes fixed.
 */
#include "zephane/table/table_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "table/aes_gcm.h"
#include "table/key_derivation.h"
#include "table/table_file_internal.h"
#include "zephane/table/table_csv.h"

namespace zephane::table {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view not_a_table =
    "Ce fichier n'est pas une table de correspondance Zephane.";
constexpr std::string_view out_of_bounds =
    "Table de correspondance illisible (paramètres invalides).";
constexpr std::string_view wrong_password = "Mot de passe incorrect, ou fichier modifié.";
constexpr std::string_view password = "clé de test";

// The table and settings that core/tests/fixtures/table/make_golden.py wrote.
Table golden_table() {
  // The third entry holds what JSON must escape: quote, backslash, the controls with a short
  // escape and two without one, next to a slash, 0x7F and an emoji that may stand as they are. The
  // last entry has no values at all. Any change here must be matched in golden.zptable, since one
  // test compares the written file byte for byte.
  return Table{
      .version = 1,
      .document = "Contrat de bail – Dupont.docx",
      .created = 1700000000,
      .entries = {{"[PERSONNE_1]", "Nom de personne", {"Jean Dupont", "M. DUPONT"}},
                  {"[ADRESSE_1]", "Adresse postale", {"12 rue de l'Église\r\n75001 Paris"}},
                  {"[AJOUT_1]", "Ajout", {"\" \\ \t \b \f \x01 \x1f / \x7f 😀"}},
                  {"[NUMERO_1]", "Numéro ou référence", {}}},
  };
}

// Hands out `bytes` in order, one request after the other.
RandomSource fixed_random(Bytes bytes) {
  return [bytes = std::move(bytes), next = std::size_t{0}](std::span<std::uint8_t> out) mutable {
    // A request larger than what is left fails whole: nothing is copied and the position does not
    // move.
    if (next + out.size() > bytes.size()) return false;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(next), out.size(), out.begin());
    next += out.size();
    return true;
  };
}

// Sixteen bytes 00 to 0F for the salt, then twelve bytes A0 to AB for the nonce: 28 in all,
// exactly what one file takes.
Bytes golden_random() {
  Bytes bytes;
  for (int i = 0x00; i < 0x10; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  for (int i = 0xA0; i < 0xAC; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

Bytes read_fixture(const std::string& name) {
  std::ifstream in(std::string(ZEPHANE_FIXTURES) + "/table/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Small Argon2 costs keep the tests quick; the header carries them to the reader.
TableWriteOptions cheap(Argon2Params params = {.memory_kib = 64, .passes = 1, .lanes = 1}) {
  return TableWriteOptions{.argon2 = params, .random = system_random_bytes};
}

// Salt and nonce come from the system here, so two calls give different bytes for the same table.
// Tests that compare a changed file with its original must start from one call.
Bytes cheap_file(const Table& table = golden_table()) {
  auto file = encrypt_table_with(table, password, cheap());
  EXPECT_TRUE(file.has_value()) << file.error();
  return file.value_or(Bytes{});
}

// Writes the value lowest byte first, as the header stores its costs: 1048577 (0x00100001) becomes
// 01 00 10 00.
void put_u32(Bytes& file, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    file[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string decrypt_error(const Bytes& file, std::string_view with = password) {
  const auto table = decrypt_table(file, with);
  // A successful read returns a text that matches none of the expected messages, so a file wrongly
  // accepted fails the comparison instead of passing unnoticed.
  return table.has_value() ? "(read)" : table.error();
}

TEST(TableFile, ReadsTheGoldenFile) {
  const auto table = decrypt_table(read_fixture("golden.zptable"), password);
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_EQ(*table, golden_table());
}

TEST(TableFile, WritesTheGoldenFileByteForByte) {
  // The costs must be those the fixture was made with, two passes and not the single one of
  // cheap(), because they are written in the header and also change the key.
  const auto file =
      encrypt_table_with(golden_table(), password,
                         TableWriteOptions{.argon2 = {.memory_kib = 64, .passes = 2, .lanes = 1},
                                           .random = fixed_random(golden_random())});
  ASSERT_TRUE(file.has_value()) << file.error();
  EXPECT_EQ(*file, read_fixture("golden.zptable"));
}

TEST(TableFile, ProductFilesUseTheFixedCostAndFreshSaltAndNonce) {
  const Table table = golden_table();
  const auto first = encrypt_table(table, password);
  const auto second = encrypt_table(table, password);
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(second.has_value()) << second.error();
  const Bytes expected_start{'Z',  'P',  'T',  'A',  'B', 'L', 'E', 1,  //
                             0x00, 0x00, 0x01, 0x00,                    // 65536 KiB
                             3,    0,    0,    0,                       // passes
                             1,    0,    0,    0};                      // lanes
  EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), first->begin()));
  // Same table and same costs give the same length; only the salt (bytes 20 to 35) and the nonce
  // (36 to 47) are required to differ.
  EXPECT_EQ(first->size(), second->size());
  EXPECT_FALSE(std::equal(first->begin() + 20, first->begin() + 36, second->begin() + 20));
  EXPECT_FALSE(std::equal(first->begin() + 36, first->begin() + 48, second->begin() + 36));
  for (const Bytes* file : {&*first, &*second}) {
    const auto read = decrypt_table(*file, password);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, table);
  }
}

TEST(TableFile, ReadsFilesWrittenWithOtherValidParameters) {
  const Table table = golden_table();
  // Argon2 needs at least 8 KiB per lane: 128 KiB over 16 lanes and 8 KiB over one lane sit
  // exactly on that minimum, 64 KiB over two lanes is well above it.
  for (const Argon2Params params : {Argon2Params{.memory_kib = 64, .passes = 1, .lanes = 2},
                                    Argon2Params{.memory_kib = 128, .passes = 2, .lanes = 16},
                                    Argon2Params{.memory_kib = 8, .passes = 1, .lanes = 1}}) {
    const auto file = encrypt_table_with(table, password, cheap(params));
    ASSERT_TRUE(file.has_value()) << file.error();
    const auto read = decrypt_table(*file, password);
    ASSERT_TRUE(read.has_value()) << params.lanes << " lanes: " << read.error();
    EXPECT_EQ(*read, table);
  }
}

TEST(TableFile, RoundTripKeepsEveryCharacterAndEmptyTables) {
  std::string every_byte;
  // Starts at 1, so NUL is not covered; every other ASCII character is, controls included.
  for (int c = 1; c < 0x80; ++c) every_byte.push_back(static_cast<char>(c));
  // The largest 64-bit time would be rounded if it passed through a double on its way. The last
  // value mixes characters of two, three and four UTF-8 bytes, and the empty value beside it must
  // not be dropped.
  for (const Table& table : {Table{.version = 9, .document = "", .created = 0, .entries = {}},
                             Table{.version = 1,
                             .document = every_byte,
                             .created = UINT64_MAX,
                             .entries = {{every_byte, "", {every_byte, "", "ĳ€𝄞"}}}}}) {
    const auto read = decrypt_table(cheap_file(table), password);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, table);
  }
}

TEST(TableFile, PasswordNeedsEightCharactersNotBytes) {
  const std::string refused = "Le mot de passe doit contenir au moins 8 caractères.";
  // Seven "é" take 14 bytes, so a check on the byte length would let them through.
  for (const std::string_view short_password : {"", "1234567", "ééééééé"}) {
    const auto file = encrypt_table_with(golden_table(), short_password, cheap());
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error(), refused);
  }
  for (const std::string_view long_enough : {"12345678", "éééééééé"}) {
    const auto file = encrypt_table_with(golden_table(), long_enough, cheap());
    ASSERT_TRUE(file.has_value()) << long_enough;
    EXPECT_TRUE(decrypt_table(*file, long_enough).has_value());
  }
}

TEST(TableFile, WrongPasswordAndAnyChangedByteGiveOneRefusal) {
  const Bytes file = cheap_file();
  EXPECT_EQ(decrypt_error(file, "clé de tesT"), wrong_password);
  // The added space must count: a reader that trimmed the password would open the file.
  EXPECT_EQ(decrypt_error(file, "clé de test "), wrong_password);
  const std::size_t last = file.size() - 1;
  // Memory 64 -> 65, passes 1 -> 3, lanes 1 -> 2 stay within bounds; then salt,
  // nonce, ciphertext and tag.
  for (const std::size_t offset :
       {std::size_t{8}, std::size_t{12}, std::size_t{16}, std::size_t{20}, std::size_t{35},
        std::size_t{36}, std::size_t{47}, std::size_t{48}, last - 16, last - 15, last}) {
    Bytes changed = file;
    // A plain flip of the lowest bit would turn one pass or one lane into 0, which is refused as
    // out of bounds before the password matters. 1 ^ 2 = 3 and 1 ^ 3 = 2 avoid that.
    changed[offset] ^= offset == 12 ? 0x02 : offset == 16 ? 0x03 : 0x01;
    EXPECT_EQ(decrypt_error(changed), wrong_password) << "byte " << offset;
  }
  // With one byte gone, the last 16 bytes are no longer the tag that was written, so the check
  // fails as for a changed byte.
  Bytes shorter(file.begin(), file.end() - 1);
  EXPECT_EQ(decrypt_error(shorter), wrong_password);
}

TEST(TableFile, OtherFilesAreNotTables) {
  const Bytes file = cheap_file();
  // Byte 7 is the format version: 1 becomes 0 and is refused with the same message as a wrong
  // magic.
  for (std::size_t offset = 0; offset < 8; ++offset) {
    Bytes changed = file;
    changed[offset] ^= 0x01;
    EXPECT_EQ(decrypt_error(changed), not_a_table) << "byte " << offset;
  }
  // A 48-byte header and a 16-byte tag make 64 bytes even around no ciphertext, so 63 cannot be a
  // table.
  EXPECT_EQ(decrypt_error(Bytes(file.begin(), file.begin() + 63)), not_a_table);
  EXPECT_EQ(decrypt_error(Bytes{}), not_a_table);
  const std::string csv = table_to_csv(golden_table().entries);
  EXPECT_EQ(decrypt_error(Bytes(csv.begin(), csv.end())), not_a_table);
}

TEST(TableFile, ParametersOutOfBoundsAreRefusedBeforeDerivation) {
  const Bytes file = cheap_file();
  struct Change {
    std::size_t offset;
    std::uint32_t value;
  };
  // 4294967295 KiB or passes would never finish: the refusal comes first.
  for (const Change change :
       {Change{8, 0}, Change{8, 7}, Change{8, 1048577}, Change{8, UINT32_MAX}, Change{12, 0},
        Change{12, 21}, Change{12, UINT32_MAX}, Change{16, 0}, Change{16, 17}}) {
    Bytes changed = file;
    put_u32(changed, change.offset, change.value);
    EXPECT_EQ(decrypt_error(changed), out_of_bounds) << change.offset << "=" << change.value;
  }
  // Each cost is within its own bounds, but two lanes need 16 KiB. The header check lets the pair
  // through and Argon2 itself refuses it, hence the different message.
  Bytes too_little_per_lane = file;
  put_u32(too_little_per_lane, 8, 8);
  put_u32(too_little_per_lane, 16, 2);
  EXPECT_EQ(decrypt_error(too_little_per_lane),
            "Paramètres de chiffrement invalides : Memory cost is too small");
}

// A file around any plaintext, sealed as the writer would seal it.
Bytes sealed_file(std::string_view plaintext) {
  Bytes file = cheap_file();
  // Keeps only the header, with its fresh salt and nonce, and drops the encrypted golden table.
  file.resize(table_header_size);
  const auto header = std::span<const std::uint8_t>(file).first<table_header_size>();
  // These costs must equal the defaults of cheap(), which the header carries: the reader derives
  // its key from the header, and any difference would end as a wrong password instead of reaching
  // the parser.
  auto key = derive_table_key(password, header.subspan<20, 16>(),
                              {.memory_kib = 64, .passes = 1, .lanes = 1});
  EXPECT_TRUE(key.has_value());
  auto cipher = GcmCipher::create(GcmCipher::Direction::encrypt, *key, header.subspan<36, 12>());
  EXPECT_TRUE(cipher.has_value());
  Bytes body(plaintext.begin(), plaintext.end());
  std::array<std::uint8_t, tag_size> tag{};
  EXPECT_TRUE(cipher->seal(Bytes(file), body, tag));
  // The body was encrypted in place. The header view points into this vector, which may move its
  // storage when it grows, so it must not be used from here on.
  file.insert(file.end(), body.begin(), body.end());
  file.insert(file.end(), tag.begin(), tag.end());
  return file;
}

TEST(TableFile, DecryptedTextMustBeATable) {
  EXPECT_EQ(decrypt_error(sealed_file("")),
            "Table de correspondance illisible : unexpected end of input while parsing a value "
            "at line 1 column 0");
  // The text is 41 characters long: the missing member is reported at the closing brace, once the
  // whole object has been read.
  EXPECT_EQ(decrypt_error(sealed_file(R"({"version":1,"document":"d","entries":[]})")),
            "Table de correspondance illisible : missing member `created` at line 1 column 41");
  // Neither an unfamiliar version number inside the text nor an extra member is a reason to
  // refuse; the version is handed back as read.
  const auto other_version = decrypt_table(
      sealed_file(R"({"version":7,"document":"d","created":5,"entries":[],"note":{}})"), password);
  ASSERT_TRUE(other_version.has_value()) << other_version.error();
  EXPECT_EQ(other_version->version, 7u);
}

TEST(TableFile, NoRandomBytesNoFile) {
  // Sixteen bytes cannot cover both the salt and the nonce, so one of the two requests fails and
  // no file may come out.
  const auto file = encrypt_table_with(
      golden_table(), password,
      TableWriteOptions{.argon2 = cheap().argon2, .random = fixed_random(Bytes(16))});
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), "Chiffrement impossible : la source aléatoire du système ne répond pas.");
}

TEST(TableKeyDerivation, RefusedParametersAreToldApartFromFailures) {
  const std::array<std::uint8_t, salt_size> salt{};
  // Calls the derivation directly, without the bounds decrypt_table applies to a header, so the
  // messages are those of Argon2.
  const auto refused = derive_table_key(password, salt, {.memory_kib = 8, .passes = 0, .lanes = 1});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Paramètres de chiffrement invalides : Time cost is too small");
  // 0x1000000 lanes is one more than Argon2 allows. They need 134217728 KiB, so the memory is set
  // to the maximum to keep the refusal from being about memory instead.
  const auto huge_lanes =
      derive_table_key(password, salt, {.memory_kib = UINT32_MAX, .passes = 1, .lanes = 0x1000000});
  ASSERT_FALSE(huge_lanes.has_value());
  EXPECT_EQ(huge_lanes.error(), "Paramètres de chiffrement invalides : Too many lanes");
}

}  // namespace
}  // namespace zephane::table
