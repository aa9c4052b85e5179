#include "selections/text_trimming.h"

#include <algorithm>

#include "zephane/text/unicode.h"

namespace zephane::app {

bool is_kept_edge(char32_t c) {
  return text::is_alphanumeric(c) ||
         std::u32string_view(U"+@#€$£%&").find(c) != std::u32string_view::npos;
}

TextRange trimmed_selection(std::u32string_view chars, std::uint64_t debut, std::uint64_t fin) {
  std::uint64_t start = std::min<std::uint64_t>(debut, chars.size());
  std::uint64_t end = std::min<std::uint64_t>(fin, chars.size());
  while (start < end && !is_kept_edge(chars[start])) ++start;
  while (end > start && !is_kept_edge(chars[end - 1])) --end;
  if (start >= end) return {start, start};
  return {start, end};
}

}  // namespace zephane::app
