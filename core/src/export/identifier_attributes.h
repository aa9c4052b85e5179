#pragma once

// The attributes of Office markup that only name things for the program that reads the
// part (style and numbering references, relationship and revision ids): no user reads
// them, and their digits are no number of the document.

#include <string>
#include <string_view>

namespace zephane::exporting {

// `xml` with the values of its identifier attributes emptied, everything else as it was;
// a part that cannot be read as XML is given back whole. Pure; any thread.
std::string without_identifier_values(std::string_view xml);

}  // namespace zephane::exporting
