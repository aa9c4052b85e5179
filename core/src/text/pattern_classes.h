#pragma once

// PCRE2 checks "\d" and "\s" against its Unicode tables character by character, which
// makes a pattern full of digits several times slower than the same pattern with an
// explicit class. The explicit class is built from the program's own character database,
// so the meaning stays "any decimal digit" and "any white space" and agrees with the rest
// of the program.

#include <string>
#include <string_view>

namespace zephane::text {

// `pattern` with each "\d", "\D", "\s" and "\S" written as the class it stands for, also
// inside character classes ("[^\d\n]"). Every other part of the pattern is kept as it is.
std::string expand_unicode_classes(std::string_view pattern);

}  // namespace zephane::text
