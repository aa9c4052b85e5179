#pragma once

// Reason prefixes that carry meaning for the engine itself.

#include <string>
#include <string_view>

#include "zephane/detect/category.h"

namespace zephane::detect {

// The user's own terms: they win every overlap and the date policy never splits them.
inline constexpr std::string_view user_term_reason = "Ajouté par vous (toutes les occurrences)";
inline constexpr std::string_view user_reason_prefix = "Ajouté par vous";

// Findings derived from another value; propagation never starts from them.
inline constexpr std::string_view derived_reason_prefix = "Même ";

// "Même {0} que « {1} »": the word of the value's category ("nom", "lieu", "société",
// "adresse", else "numéro") and its text, its words joined with single spaces.
std::string derived_reason(Category category, std::string_view value);

}  // namespace zephane::detect
