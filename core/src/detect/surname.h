#pragma once

// The surname of a person name, shared by propagation and name-key unification.

#include <optional>
#include <string_view>

namespace zephane::detect {

// The word of a person name taken as its surname (a slice of `name`): among the words of
// three characters or more, when there are two or more, the first without a lower-case
// letter, else the last; none otherwise.
std::optional<std::string_view> surname_word(std::string_view name);

}  // namespace zephane::detect
