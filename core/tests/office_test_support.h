#pragma once

// Helpers of the Office tests: packages built from XML strings with the project's own
// package writer, and independent tools run on produced bytes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "office/writing/package_writer.h"
#include "test_files.h"
#include "zephane/office/office_document.h"

namespace zephane::office::testing {

inline std::string make_package(const std::vector<ZipEntry>& members) {
  auto bytes = write_package(members);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or("");
}

inline OfficeDocument read_package(const std::vector<ZipEntry>& members,
                                   document::DocumentKind kind) {
  auto document = read_office_document(make_package(members), kind);
  EXPECT_TRUE(document.has_value()) << document.error();
  return document ? std::move(*document) : OfficeDocument{};
}

using test_files::command_output;
using test_files::read_file;
using test_files::run_command;
using test_files::TempFile;

inline std::filesystem::path fixture(const std::string& name) {
  const char* dir = std::getenv("ZEPHANE_FIXTURES");
  return std::filesystem::path(dir ? dir : ZEPHANE_FIXTURES) / "office" / name;
}

// The events' bytes joined: the text they were read from when nothing was lost.
template <typename Events>
std::string replay(const Events& events) {
  std::string out;
  for (const auto& event : events) out += event.bytes;
  return out;
}

}  // namespace zephane::office::testing
