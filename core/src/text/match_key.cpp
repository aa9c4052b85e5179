#include <array>
#include <string>

#include "text/ascii_chars.h"
#include "text/char_folds.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

// The alphanumeric characters of `folded` (valid UTF-8), appended to `out`.
void append_alphanumerics(std::string& out, std::string_view folded) {
  for (std::size_t i = 0; i < folded.size();) {
    const DecodedChar d = decode_at(folded, i);
    if (is_alphanumeric(d.code_point)) out.append(folded, i, d.length);
    i += d.length;
  }
}

std::string folded_char(char32_t c) {
  std::string folded;
  append_folded_by_database(folded, c);
  return folded;
}

// The match key of each character of the Latin blocks.
const std::array<std::string, latin_end>& latin_keys() {
  static const std::array<std::string, latin_end> keys = [] {
    std::array<std::string, latin_end> out;
    for (char32_t c = 0; c < latin_end; ++c) append_alphanumerics(out[c], latin_folds()[c]);
    return out;
  }();
  return keys;
}

// The letters and digits, lowered, of the ASCII run of `text` from `from`, appended to
// `out`; gives the end of the run. Every byte is written, and only those kept are counted.
std::size_t append_lower_ascii_alphanumerics(std::string& out, std::string_view text,
                                             std::size_t from) {
  std::size_t at = from;
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + text.size() - from, [&](char* bytes, std::size_t) {
    std::size_t size = old_size;
    for (; at < text.size() && static_cast<unsigned char>(text[at]) < 0x80; ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      bytes[size] = ascii_lower(byte);
      size += ascii_alphanumerics[byte] ? 1 : 0;
    }
    return size;
  });
  return at;
}

}  // namespace

std::string match_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  append_match_key(key, text);
  return key;
}

void append_match_key(std::string& key, std::string_view text) {
  // Each character is folded and filtered on its own, as fold_text folds each alone: no
  // folded copy of the whole text is made.
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      i = append_lower_ascii_alphanumerics(key, text, i);
      continue;
    }
    const DecodedChar d = decode_at(text, i);
    i += d.length;
    if (d.code_point < latin_end) {
      key += latin_keys()[d.code_point];
    } else {
      append_alphanumerics(key, folded_char(d.code_point));
    }
  }
}

}  // namespace zephane::text
