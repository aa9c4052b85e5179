#pragma once

// The members of the minimal .xlsx package that holds a converted workbook.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "office/reading/workbook_model.h"
#include "office/reading/zip_archive.h"

namespace zephane::office {

// Content types, relationships, workbook, styles and one worksheet per sheet, in the
// order they are archived.
std::vector<ZipEntry> xlsx_members(const std::vector<WorkbookSheet>& sheets);

// `text` as XML 1.0 can carry it: the control characters it forbids are dropped and
// invalid UTF-8 becomes U+FFFD.
std::string xml_safe_text(std::string_view text);

// The column letters of a column counted from 0 (0 is "A", 26 is "AA").
std::string column_letters(std::uint32_t column);

// The shortest decimal text, without exponent, that reads back as `value`.
std::string shortest_decimal(double value);

}  // namespace zephane::office
