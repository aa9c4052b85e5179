#include <string>
#include <string_view>

#include "zephane/text/regex.h"

namespace zephane::text {

namespace {

// U+00A0, U+202F and U+2007 as members of a class.
constexpr std::string_view no_break_members = "\\x{A0}\\x{202F}\\x{2007}";

}  // namespace

std::string with_no_break_spaces(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 64);
  bool in_class = false;
  bool class_has_space = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      // Quoted text runs to "\E" (or the end) and stands for itself; any other escape is
      // two characters here ("\ " is an escaped space, outside the rule).
      std::size_t stop = i + 2;
      if (pattern[i + 1] == 'Q') {
        const std::size_t quote_end = pattern.find("\\E", i + 2);
        stop = quote_end == std::string_view::npos ? pattern.size() : quote_end + 2;
      }
      out.append(pattern.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      class_has_space = false;
      out += c;
      ++i;
      // A "]" right after "[" or "[^" is a member, not the end.
      if (i < pattern.size() && pattern[i] == '^') out += pattern[i++];
      if (i < pattern.size() && pattern[i] == ']') out += pattern[i++];
      continue;
    }
    if (in_class && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
      // A POSIX class such as "[:alpha:]" runs to its ":]".
      const std::size_t posix_end = pattern.find(":]", i + 2);
      const std::size_t stop = posix_end == std::string_view::npos ? i + 1 : posix_end + 2;
      out.append(pattern.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (in_class && c == ' ') class_has_space = true;
    if (in_class && c == ']') {
      if (class_has_space) out += no_break_members;
      in_class = false;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace zephane::text
