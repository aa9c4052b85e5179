/*
 * Cuts a text into words by decoding it character by character and closing the current run at each
 * one the test refuses.
 */
#include "office/writing/word_runs.h"

#include "zephane/text/unicode.h"

namespace zephane::office::detail {

std::vector<std::string> word_runs(std::string_view text, bool (*keep)(char32_t)) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = text::decode_at(text, at);
    if (keep(c.code_point)) {
      word.append(text.substr(at, c.length));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
    at += c.length;
  }
  // A run that reaches the end of the text meets no refused character to close it.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace zephane::office::detail
