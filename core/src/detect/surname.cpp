#include "detect/surname.h"

#include "detect/words.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// count_chars(word) >= 3, reading three characters at most.
bool has_three_chars(std::string_view word) {
  std::size_t i = 0;
  for (int counted = 0; counted < 3; ++counted) {
    if (i >= word.size()) return false;
    i += char_at(word, i).length;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> surname_word(std::string_view name) {
  // One walk over the words: the count of candidates, the last one and the first one
  // without a lower-case letter are all it needs.
  std::size_t candidate_count = 0;
  std::optional<std::string_view> last;
  std::optional<std::string_view> without_lower;
  for_each_word(name, [&](const Word& word) {
    if (!has_three_chars(word.text)) return;
    ++candidate_count;
    last = word.text;
    if (without_lower) return;
    if (!any_char_if(word.text, text::is_lower)) without_lower = word.text;
  });
  if (candidate_count < 2) return std::nullopt;
  return without_lower ? without_lower : last;
}

}  // namespace zephane::detect
