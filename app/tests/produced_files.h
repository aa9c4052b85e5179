#pragma once

// What independent tools read in the files the exports and restorings write: pdftotext,
// qpdf with every stream decoded and tesseract for PDFs, unzip for every markup part of a
// package, the bytes of a text file. The export tests fail on any value these still find.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "pdf_readers.h"
#include "zephane/text/folding.h"

namespace zephane::app::testing {

using pdf::testing::command_output;
using pdf::testing::quoted;

// How a produced file is read back.
enum class Reader { pdf_text, pdf_scan, package, text };

inline std::string lower_ascii(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

inline std::vector<std::string> package_members(const std::filesystem::path& package) {
  std::istringstream listing(command_output("unzip -Z1 " + quoted(package) + " 2>/dev/null"));
  std::vector<std::string> members;
  for (std::string line; std::getline(listing, line);) members.push_back(line);
  return members;
}

inline std::string package_member(const std::filesystem::path& package, const std::string& name) {
  return command_output("unzip -p " + quoted(package) + " '" + name + "' 2>/dev/null");
}

// The texts of the text-bearing elements of a package's parts, in order, entities of
// the XML left as written.
inline std::string package_texts(const std::filesystem::path& package) {
  static const std::regex element("<(?:\\w+:)?(?:t|v)(?:\\s[^>]*)?>([^<]*)</");
  std::string texts;
  for (const std::string& member : package_members(package)) {
    if (!member.ends_with(".xml") || member.starts_with("docProps/")) continue;
    const std::string xml = package_member(package, member);
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element);
         it != std::sregex_iterator(); ++it) {
      texts += (*it)[1].str();
      texts += '\n';
    }
  }
  return texts;
}

// What the reader finds in the file, in the form values are looked for in: for a scan,
// the OCR of the rendered page folded to letters and digits.
inline std::string read_back(Reader reader, const std::filesystem::path& file) {
  const std::string bytes = read_file(file);
  switch (reader) {
    case Reader::pdf_text:
      return pdf::testing::pdftotext_of(bytes) + pdf::testing::qdf_of(bytes);
    case Reader::pdf_scan:
      return text::match_key(pdf::testing::ocr_of(pdf::testing::rendered_page(bytes, 150))) +
             pdf::testing::pdftotext_of(bytes) + pdf::testing::qdf_of(bytes);
    case Reader::package: {
      std::string markup;
      for (const std::string& member : package_members(file)) {
        if (member.ends_with(".xml") || member.ends_with(".rels")) {
          markup += package_member(file, member);
        }
      }
      return markup;
    }
    case Reader::text:
      return bytes;
  }
  return {};
}

// Whether `value` is still readable in what read_back found.
inline bool still_readable(Reader reader, const std::string& read, const std::string& value) {
  if (reader == Reader::pdf_scan) {
    const std::string key = text::match_key(value);
    if (!key.empty() && read.find(key) != std::string::npos) return true;
  }
  return lower_ascii(read).find(lower_ascii(value)) != std::string::npos;
}

inline void expect_none_readable(Reader reader, const std::filesystem::path& file,
                                 const std::vector<std::string>& values) {
  const std::string read = read_back(reader, file);
  ASSERT_FALSE(read.empty()) << "nothing read back from " << file;
  for (const std::string& value : values) {
    EXPECT_FALSE(still_readable(reader, read, value)) << value << " is readable in " << file;
  }
}

}  // namespace zephane::app::testing
