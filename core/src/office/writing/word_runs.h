#pragma once

// The words of a text as the runs of the characters a class test keeps.

#include <string>
#include <string_view>
#include <vector>

namespace zephane::office::detail {

// The non-empty runs of characters of `text` that `keep` accepts, in order.
std::vector<std::string> word_runs(std::string_view text, bool (*keep)(char32_t));

}  // namespace zephane::office::detail
