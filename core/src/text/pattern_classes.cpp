#include "text/pattern_classes.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <cstdio>

#include "text/pattern_syntax.h"

namespace zephane::text {

namespace {

// One range of code points, first and last included, as a piece of a pattern class.
void append_range(std::string& members, UChar32 first, UChar32 last) {
  char range[32];
  std::snprintf(range, sizeof range, "\\x{%X}-\\x{%X}", static_cast<unsigned>(first),
                static_cast<unsigned>(last));
  members += range;
}

// The members of an ICU set as the inside of a pattern class: "0-9\x{660}-\x{669}…".
std::string class_members(const char16_t* set_pattern) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeSet set(icu::UnicodeString(set_pattern), status);
  std::string members;
  if (U_FAILURE(status)) return members;
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    append_range(members, set.getRangeStart(i), set.getRangeEnd(i));
  }
  return members;
}

UBool add_if_digits(const void* members, UChar32 start, UChar32 limit, UCharCategory category) {
  if (category == U_DECIMAL_DIGIT_NUMBER) {
    append_range(*static_cast<std::string*>(const_cast<void*>(members)), start, limit - 1);
  }
  return true;
}

// The ranges of one category come straight from the character database, at
// half the cost of building the set, and the same: neighbouring ranges come merged.
const std::string& digit_members() {
  static const std::string members = [] {
    std::string digits;
    u_enumCharTypes(add_if_digits, &digits);
    return digits;
  }();
  return members;
}

const std::string& space_members() {
  static const std::string members = class_members(u"[:White_Space:]");
  return members;
}

const std::string* members_of(char escape) {
  switch (escape) {
    case 'd':
    case 'D':
      return &digit_members();
    case 's':
    case 'S':
      return &space_members();
    default:
      return nullptr;
  }
}

bool is_negated(char escape) { return escape == 'D' || escape == 'S'; }

}  // namespace

std::string expand_unicode_classes(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size());
  bool in_class = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char escape = pattern[i + 1];
      if (escape == 'Q') {
        const std::size_t stop = quoted_text_end(pattern, i);
        out.append(pattern.substr(i, stop - i));
        i = stop;
        continue;
      }
      const std::string* members = members_of(escape);
      // A negated class cannot be merged into an enclosing class: leave it to the engine.
      if (members == nullptr || (in_class && is_negated(escape))) {
        out.append(pattern.substr(i, 2));
      } else if (in_class) {
        out += *members;
      } else {
        out += is_negated(escape) ? "[^" : "[";
        out += *members;
        out += ']';
      }
      i += 2;
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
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
    if (in_class && c == ']') in_class = false;
    out += c;
    ++i;
  }
  return out;
}

}  // namespace zephane::text
