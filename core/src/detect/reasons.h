#pragma once

// Reason prefixes that carry meaning for the engine itself.

#include <string_view>

namespace zephane::detect {

// The user's own terms: they win every overlap and the date policy never splits them.
inline constexpr std::string_view user_term_reason = "Ajouté par vous (toutes les occurrences)";
inline constexpr std::string_view user_reason_prefix = "Ajouté par vous";

// Findings derived from another value; propagation never starts from them.
inline constexpr std::string_view derived_reason_prefix = "Même ";

}  // namespace zephane::detect
