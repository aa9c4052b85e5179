#pragma once

// Restore reports as failures show them, and the texts of a restored package's parts as
// the system's unzip gives them.

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "office_test_support.h"
#include "zephane/table/restore.h"

namespace zephane::table {
inline void PrintTo(const RestorePlace& place, std::ostream* out) {
  *out << "{page " << place.page << ", line " << place.line << ", sheet \"" << place.sheet
       << "\", cell \"" << place.cell << "\", part \"" << place.part << "\"}";
}

inline void PrintTo(const MergedLabel& label, std::ostream* out) {
  *out << "{" << label.label << " as \"" << label.value << "\" for "
       << ::testing::PrintToString(label.values) << " at " << ::testing::PrintToString(label.places)
       << "}";
}

inline void PrintTo(const RestoreReport& report, std::ostream* out) {
  *out << "{replaced " << report.replaced << ", unknown "
       << ::testing::PrintToString(report.unknown) << ", undrawn "
       << ::testing::PrintToString(report.undrawn) << ", merged "
       << ::testing::PrintToString(report.merged) << "}";
}
}  // namespace zephane::table

namespace zephane::office::testing {

// A member's bytes as the system's unzip gives them.
inline std::string unzipped(const std::string& package, const std::string& member) {
  const TempFile archive(package);
  const auto out = run_command("unzip -p '" + archive.path().string() + "' '" +
                               test_files::unzip_literal(member) + "'");
  EXPECT_EQ(out.status, 0) << member;
  return out.out;
}

inline std::string xml_unescaped(std::string text) {
  static const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// The texts of the text-bearing elements of an XML part joined in document order (an
// export may move a value's characters from one run to another).
inline std::string element_texts(const std::string& xml) {
  static const std::regex element("<(?:\\w+:)?(?:t|delText|v)(?:\\s[^>]*)?>([^<]*)</");
  std::string texts;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element);
       it != std::sregex_iterator(); ++it) {
    texts += xml_unescaped((*it)[1].str());
  }
  return texts;
}

// Every XML part of `source` but the document properties, whose texts `restored` must
// give back: checks the part's element texts and that no label prefix is left.
inline void expect_same_part_texts(const std::vector<ZipEntry>& source,
                                   const std::string& restored) {
  for (const ZipEntry& member : source) {
    if (!member.name.ends_with(".xml") || member.name.starts_with("docProps/") ||
        member.name.starts_with("[")) {
      continue;
    }
    SCOPED_TRACE(member.name);
    EXPECT_EQ(element_texts(unzipped(restored, member.name)),
              element_texts(std::string(member.data)));
  }
}

}  // namespace zephane::office::testing
