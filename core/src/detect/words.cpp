/*
 * Collects words, joins them and tests characters by walking the text forward; each step advances
 * by the decoded length, so a multi-byte character is never entered halfway.
 */
#include "detect/words.h"

#include "zephane/text/unicode.h"

namespace zephane::detect {

std::vector<Word> split_at_white_space(std::string_view text) {
  // Counted first: one allocation instead of one per doubling.
  std::size_t count = 0;
  for_each_word(text, [&](const Word&) { ++count; });
  std::vector<Word> words;
  words.reserve(count);
  // The words are slices of `text`, so its buffer must outlive the returned vector.
  for_each_word(text, [&](const Word& word) { words.push_back(word); });
  return words;
}

std::string join_words(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for_each_word(text, [&](const Word& word) {
    // Empty only before the first word, since visited words are never empty: no space leads or
    // trails.
    if (!joined.empty()) joined += ' ';
    joined += word.text;
  });
  return joined;
}

std::size_t count_chars_if(std::string_view text, bool (*test)(char32_t)) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = char_at(text, at);
    if (test(c.code_point)) ++count;
    at += c.length;
  }
  return count;
}

bool any_char_if(std::string_view text, bool (*test)(char32_t)) {
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = char_at(text, at);
    if (test(c.code_point)) return true;
    at += c.length;
  }
  return false;
}

}  // namespace zephane::detect
