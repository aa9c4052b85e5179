#pragma once

// The pieces of a PCRE2 pattern that rewriting passes copy unchanged: each function gives
// where the piece starting at `at` ends.

#include <cstddef>
#include <string_view>

namespace zephane::text {

// Quoted text "\Q…" runs to "\E" (or the end) and stands for itself.
inline std::size_t quoted_text_end(std::string_view pattern, std::size_t at) {
  const std::size_t quote_end = pattern.find("\\E", at + 2);
  return quote_end == std::string_view::npos ? pattern.size() : quote_end + 2;
}

// A class opens with "[", then "^"; a "]" right after either is a member, not the end.
inline std::size_t class_opening_end(std::string_view pattern, std::size_t at) {
  std::size_t i = at + 1;
  if (i < pattern.size() && pattern[i] == '^') ++i;
  if (i < pattern.size() && pattern[i] == ']') ++i;
  return i;
}

// Inside a class, "[:" opens a POSIX class such as "[:alpha:]".
inline bool opens_posix_class(std::string_view pattern, std::size_t at) {
  return pattern[at] == '[' && at + 1 < pattern.size() && pattern[at + 1] == ':';
}

// A POSIX class runs to its ":]"; without one, only the "[" is taken.
inline std::size_t posix_class_end(std::string_view pattern, std::size_t at) {
  const std::size_t posix_end = pattern.find(":]", at + 2);
  return posix_end == std::string_view::npos ? at + 1 : posix_end + 2;
}

}  // namespace zephane::text
