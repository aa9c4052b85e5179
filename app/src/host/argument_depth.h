#pragma once

// A bound on how deeply a call's arguments may nest, checked before anything else walks
// them: no command needs more, and deeper values could exhaust a thread's stack in any
// code that walks JSON by recursion.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_kinds.h"

namespace zephane::app {

inline constexpr std::size_t max_argument_depth = 64;

// Whether `value` has arrays or objects nested more than `limit` levels deep; a container
// is one level, a number or a text none. Walks without recursion and stops as soon as it
// knows.
bool nested_deeper_than(const Json& value, std::size_t limit);

// The argument error that refuses `arguments` of `command` when they nest deeper than
// max_argument_depth: it names the first member too deep, or the whole arguments when
// they are no object. None when they are within the bound.
std::optional<std::string> too_deep_arguments_error(std::string_view command,
                                                    const Json& arguments);

}  // namespace zephane::app
