#include "detect/words.h"

#include "zephane/text/unicode.h"

namespace zephane::detect {

std::vector<Word> split_at_white_space(std::string_view text) {
  std::vector<Word> words;
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = char_at(text, at);
    const bool space = text::is_white_space(c.code_point);
    if (space && in_word) {
      words.push_back({text.substr(word_start, at - word_start), word_start});
      in_word = false;
    } else if (!space && !in_word) {
      word_start = at;
      in_word = true;
    }
    at += c.length;
  }
  if (in_word) words.push_back({text.substr(word_start), word_start});
  return words;
}

std::string join_words(std::string_view text) {
  std::string joined;
  for (const Word& word : split_at_white_space(text)) {
    if (!joined.empty()) joined += ' ';
    joined += word.text;
  }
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
