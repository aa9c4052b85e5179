#include <string>
#include <string_view>

#include "text/pattern_syntax.h"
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
      // Any escape but quoted text is two characters here ("\ " is an escaped space,
      // outside the rule).
      const std::size_t stop = pattern[i + 1] == 'Q' ? quoted_text_end(pattern, i) : i + 2;
      out.append(pattern.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      class_has_space = false;
      const std::size_t stop = class_opening_end(pattern, i);
      out.append(pattern.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (in_class && opens_posix_class(pattern, i)) {
      const std::size_t stop = posix_class_end(pattern, i);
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
