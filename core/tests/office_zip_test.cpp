#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "office/reading/zip_archive.h"
#include "office/writing/package_writer.h"
#include "office_test_support.h"

namespace zephane::office {
namespace {

using testing::make_package;
using testing::run_command;
using testing::TempFile;

// The central directory records of an archive, read by hand so that the tests do not
// trust the library under test.
struct CentralRecord {
  std::size_t offset;  // of the record in the archive
  std::uint16_t flags;
  std::string name;
};

std::uint32_t read_le(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  }
  return value;
}

void write_le32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i));
}

std::vector<CentralRecord> central_records(const std::string& zip) {
  const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  std::size_t at = read_le(zip, end + 16, 4);
  const std::uint32_t count = read_le(zip, end + 10, 2);
  std::vector<CentralRecord> records;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t name_length = read_le(zip, at + 28, 2);
    records.push_back({at, static_cast<std::uint16_t>(read_le(zip, at + 8, 2)),
                       zip.substr(at + 46, name_length)});
    at += 46 + name_length + read_le(zip, at + 30, 2) + read_le(zip, at + 32, 2);
  }
  return records;
}

const std::vector<ZipEntry> sample_members = {
    {"[Content_Types].xml", "<Types/>"},
    {"word/document.xml", std::string(2000, 'x')},
    {"docProps/vide.xml", ""},
    {"word/média/é.png", "image"},
    {"a/", ""},
};

TEST(PackageWriter, ArchiveOpensElsewhereWithTheSourceOrderDateAndModes) {
  const std::string zip = make_package(sample_members);
  const TempFile file(zip);
  const std::string path = "'" + file.path().native() + "'";

  const auto test = run_command("unzip -tq " + path);
  EXPECT_EQ(test.status, 0) << test.out;
  EXPECT_EQ(run_command("unzip -Z1 " + path).out,
            "[Content_Types].xml\nword/document.xml\ndocProps/vide.xml\nword/média/é.png\na/\n");

  const std::string listing = run_command("zipinfo -v " + path).out;
  auto count = [&listing](const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = listing.find(needle); at != std::string::npos;
         at = listing.find(needle, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("file last modified on (DOS date/time):          1980 Jan 1 00:00:00"), 5u);
  EXPECT_EQ(count("Unix file attributes (100644 octal):            -rw-r--r--"), 4u);
  EXPECT_EQ(count("Unix file attributes (040755 octal):            drwxr-xr-x"), 1u);
  EXPECT_EQ(count("compression method:                             deflated"), 5u);
  EXPECT_EQ(count("minimum software version required to extract:   2.0"), 5u);

  const auto records = central_records(zip);
  ASSERT_EQ(records.size(), 5u);
  for (const CentralRecord& record : records) {
    SCOPED_TRACE(record.name);
    const bool ascii = std::all_of(record.name.begin(), record.name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    EXPECT_EQ((record.flags & 0x0800) != 0, !ascii);
  }
}

TEST(PackageWriter, ReplacedMembersKeepTheirPlace) {
  const ReplacedMembers replaced = {{"docProps/vide.xml", "<nouveau/>"}, {"absent.xml", "?"}};
  const auto zip = write_package(sample_members, replaced);
  ASSERT_TRUE(zip) << zip.error();
  const auto back = read_zip_archive(*zip);
  ASSERT_TRUE(back) << back.error().message;
  std::vector<ZipEntry> expected(sample_members.begin(), sample_members.end() - 1);
  expected[2].data = "<nouveau/>";
  EXPECT_EQ(*back, expected);  // the directory member is not read back
}

TEST(PackageWriter, NameGivenTwiceIsRefused) {
  const auto zip = write_package(std::vector<ZipEntry>{{"a.xml", "1"}, {"a.xml", "2"}});
  ASSERT_FALSE(zip);
  EXPECT_EQ(zip.error(), "Archive : impossible d'ajouter « a.xml » (nom de fichier en double).");
}

TEST(ZipArchive, NamesThatAreNotUtf8AreReadAsCodePage437) {
  // The writer takes UTF-8 names only, so the stored name is changed afterwards.
  std::string zip = make_package({{"cafXY.xml", "x"}});
  for (std::size_t at = zip.find("XY"); at != std::string::npos; at = zip.find("XY", at)) {
    zip.replace(at, 2, "\x82\x9C");
  }
  const auto back = read_zip_archive(zip);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->at(0).name, "café£.xml");
}

TEST(ZipArchive, WhatIsNoArchiveIsUnreadable) {
  for (const std::string& bytes : {std::string(), std::string("PK\x03\x04 tronqué"),
                                   std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)}) {
    const auto back = read_zip_archive(bytes);
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error().fault, ZipFault::unreadable_archive);
    EXPECT_TRUE(back.error().message.starts_with("Archive : ")) << back.error().message;
  }
}

TEST(ZipArchive, DamagedMemberIsRefusedWithItsName) {
  std::string zip = make_package({{"ok.xml", "<a/>"}, {"word/document.xml", "<w:document/>"}});
  const CentralRecord record = central_records(zip).at(1);
  write_le32(zip, record.offset + 16, read_le(zip, record.offset + 16, 4) ^ 1u);
  const auto back = read_zip_archive(zip);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().fault, ZipFault::unreadable_member);
  EXPECT_EQ(back.error().message,
            "Archive : « word/document.xml » est illisible (somme de contrôle incorrecte).");
}

TEST(ZipArchive, MemberInflatingPastItsDeclaredSizeIsRefused) {
  std::string zip = make_package({{"big.xml", std::string(100000, 'a')}});
  write_le32(zip, central_records(zip).at(0).offset + 24, 10);
  const auto back = read_zip_archive(zip);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().message, "Archive : « big.xml » est illisible (taille incorrecte).");
}

// A bomb declares sizes it would reach; it is refused before anything is inflated.
TEST(ZipArchive, DecompressionBombIsRefusedBeforeInflating) {
  std::string zip = make_package({{"a.xml", "a"}, {"b.xml", "b"}});
  for (const CentralRecord& record : central_records(zip)) {
    write_le32(zip, record.offset + 24, 0xFFFFFFF0u);
  }
  const auto back = read_zip_archive(zip);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().fault, ZipFault::over_limit);
  EXPECT_EQ(back.error().message,
            "Archive refusée : son contenu décompressé dépasserait 2 Gio. Le fichier est "
            "peut-être piégé (bombe de décompression).");

  const std::string zeros = make_package({{"zeros.xml", std::string(3 << 20, '\0')}});
  EXPECT_LT(zeros.size(), 20000u);
  const auto limited = read_zip_archive(zeros, ZipLimits{.max_total_size = 1 << 20});
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().message,
            "Archive refusée : son contenu décompressé dépasserait 1 Mio. Le fichier est "
            "peut-être piégé (bombe de décompression).");
}

TEST(ZipArchive, TooManyMembersAreRefused) {
  const std::string zip = make_package({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}});
  const auto back = read_zip_archive(zip, ZipLimits{.max_members = 3});
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().fault, ZipFault::over_limit);
  EXPECT_EQ(back.error().message, "Archive refusée : elle contient plus de 3 fichiers.");
  EXPECT_TRUE(read_zip_archive(zip, ZipLimits{.max_members = 4}));
}

}  // namespace
}  // namespace zephane::office
