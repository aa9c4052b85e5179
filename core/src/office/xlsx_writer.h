#pragma once

// The members of the minimal .xlsx package that holds a converted workbook.

#include <string>
#include <vector>

#include "office/workbook_model.h"

namespace zephane::office {

struct PackageMember {
  std::string name;
  std::string content;
};

// Content types, relationships, workbook, styles and one worksheet per sheet, in the
// order they are archived.
std::vector<PackageMember> xlsx_members(const std::vector<WorkbookSheet>& sheets);

// `text` as XML 1.0 can carry it: the control characters it forbids are dropped and
// invalid UTF-8 becomes U+FFFD.
std::string xml_safe_text(std::string_view text);

// The column letters of a column counted from 0 (0 is "A", 26 is "AA").
std::string column_letters(std::uint32_t column);

// The shortest decimal text, without exponent, that reads back as `value`.
std::string shortest_decimal(double value);

}  // namespace zephane::office
