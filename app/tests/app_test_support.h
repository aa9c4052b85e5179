#pragma once

// What the command tests share: answers read back as JSON, and documents written for a test.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_harness.h"
#include "pdf_file.h"
#include "test_files.h"

namespace zephane::app::testing {

using test_files::read_file;
using test_files::TempFolder;

inline std::filesystem::path core_fixture(const std::string& name) {
  return std::filesystem::path(ZEPHANE_CORE_FIXTURES) / name;
}

// The answer parsed, or a failure naming the error text.
inline Json answer_of(const Reply& reply) {
  EXPECT_TRUE(reply.ok) << reply.text;
  return reply.ok ? Json::parse(reply.text) : Json();
}

// A one-page PDF whose page shows `text` in Helvetica.
inline std::string text_pdf(const std::string& text) {
  return pdf::testing::helvetica_pages_pdf({"BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET"});
}

// The id of the document opened from `path`, or 0 with a failure.
inline std::uint32_t open_id(CommandHarness& commands, const std::filesystem::path& path) {
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", path}}));
  return opened.is_object() ? opened["id"].get<std::uint32_t>() : 0;
}

}  // namespace zephane::app::testing
