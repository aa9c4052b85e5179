#pragma once

// PDF syntax as the verification reads it: the file's objects and the content of its
// streams, tokenised just enough to tell the strings a reader can read back from the
// names, numbers, operators and binary data around them.

#include <functional>
#include <string>
#include <string_view>

namespace zephane::exporting::detail {

// A string's bytes as text: UTF-16 big-endian after a byte-order mark, else UTF-8 when
// they are valid UTF-8, else Windows-1252. Pure.
std::string string_text(std::string_view bytes);

struct SyntaxSink {
  // Each string's bytes, decoded from its literal or hexadecimal form; then, for a run of
  // strings that only numbers separate inside an array (the pieces a TJ shows), their
  // bytes joined.
  std::function<void(std::string_view bytes)> string;
  // Each stream: the text of the dictionary before it and its data up to "endstream".
  std::function<void(std::string_view dictionary, std::string_view data)> stream;
};

// Reads `syntax` from its start to its end; never fails, whatever the bytes. The data of
// inline images (between ID and EI) and comments are skipped. Pure.
void scan_syntax(std::string_view syntax, const SyntaxSink& sink);

// The value of `key` ("/Subtype") in the dictionary's text as a name ("Image"), or the
// first name of its value when that is an array; empty when there is none. Pure.
std::string dictionary_name(std::string_view dictionary, std::string_view key);

// Whether the dictionary's text has `key` at its top level. Pure.
bool dictionary_has(std::string_view dictionary, std::string_view key);

}  // namespace zephane::exporting::detail
