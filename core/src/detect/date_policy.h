#pragma once

// What becomes of the dates once every rule has run: treated by default when the
// profession or the document type asks for it, and split into day, month and year when the
// user treats only some of these parts.

#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/finding.h"
#include "zephane/detect/terms.h"

namespace zephane::detect {

enum class DatePart { day, month, year };

// The value of a date's part in its key: "1er" and "01" give "1", "mars" and "3" give "03".
std::string normalised_date_part(DatePart part, std::string_view piece);

// `dates_all`: a selected profile or the document type treats every date by default.
void apply_date_policy(std::vector<Finding>& findings, bool dates_all, const DateParts& parts);

}  // namespace zephane::detect
