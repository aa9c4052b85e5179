/*
 * Guesses the delimiter of a text from its first non-blank line, cuts a line into field ranges and
 * turns a range back into UTF-8. The ranges index the decoded characters, not bytes, so
 * collect_chars must get the same decoded line that split_csv_fields was given.
 */
#include "office/reading/csv.h"

#include <array>

#include "zephane/text/unicode.h"

namespace zephane::office {

char detect_csv_delimiter(std::span<const document::TextBlock> blocks) {
  constexpr std::array<char, 4> candidates = {';', ',', '\t', '|'};
  for (const document::TextBlock& block : blocks) {
    if (text::trim_white_space(block.text).empty()) continue;
    std::array<std::size_t, 4> counts{};
    bool in_quotes = false;
    for (const char c : block.text) {
      if (c == '"') {
        in_quotes = !in_quotes;
        continue;
      }
      if (in_quotes) continue;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (c == candidates[i]) ++counts[i];
      }
    }
    // Ties move to the later candidate: "a;b,c" counts one of each and gives the comma. With all
    // counts at zero, `best` ends on the last candidate, which is why the zero case is tested
    // separately.
    std::size_t best = counts[0] > counts[1] ? 0 : 1;
    for (std::size_t i = 2; i < candidates.size(); ++i) {
      if (counts[i] >= counts[best]) best = i;
    }
    return counts[best] == 0 ? ';' : candidates[best];
  }
  return ';';
}

std::vector<CharRange> split_csv_fields(std::u32string_view line, char32_t delimiter) {
  std::vector<CharRange> fields;
  const std::size_t n = line.size();
  std::size_t p = 0;
  while (true) {
    std::size_t d = n;
    if (p < n && line[p] == U'"') {
      // A quote opens a field only as its first character. `"a;b";c` gives (1, 4) and (6, 7); an
      // unclosed quote runs to the end of the line.
      std::size_t q = p + 1;
      while (q < n) {
        if (line[q] == U'"') {
          if (q + 1 < n && line[q + 1] == U'"') {
            q += 2;
            continue;
          }
          break;
        }
        ++q;
      }
      fields.push_back({p + 1, q});
      d = line.find(delimiter, q);
      if (d == std::u32string_view::npos) return fields;
    } else {
      d = line.find(delimiter, p);
      if (d == std::u32string_view::npos) d = n;
      fields.push_back({p, d});
      if (d == n) return fields;
    }
    p = d + 1;
    if (p == n) {
      fields.push_back({n, n});
      return fields;
    }
  }
}

Result<std::string> collect_chars(std::u32string_view chars, CharRange range) {
  if (range.start > range.end || range.end > chars.size()) {
    return fail("Plage de caractères invalide : elle sort du texte.");
  }
  std::string out;
  for (std::uint64_t i = range.start; i < range.end; ++i) text::append_utf8(out, chars[i]);
  return out;
}

}  // namespace zephane::office
