#pragma once

// Coarser values for spreadsheet cells: a date by its year or its month and year, a
// postcode by its department, a number by its ten-wide bracket, a name by its initials.

#include <optional>
#include <string>
#include <string_view>

namespace zephane::office {

// The generalised value of a cell's displayed text by `rule`, one of "annee", "mois",
// "departement", "tranche" and "initiales"; none for any other rule or for a text that
// does not fit the rule. Pure; any thread.
std::optional<std::string> generalize_cell(std::string_view text, std::string_view rule);

// `text` with every occurrence of `first` or `second` replaced by `replacement` (which
// may be empty). Pure.
std::string replace_chars(std::string_view text, char32_t first, char32_t second,
                          std::string_view replacement);

}  // namespace zephane::office
