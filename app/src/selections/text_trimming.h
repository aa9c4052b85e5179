#pragma once

// The passage a text selection keeps of the characters the user swept: cut to the text,
// with the spaces and punctuation at both edges dropped, so that « M. Dupont » records
// M. Dupont and (12 €) records 12 €. Pure; any thread.

#include <cstdint>
#include <string_view>

namespace zephane::app {

// Character positions [start, end) of a text; empty when start equals end.
struct TextRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A letter, a digit or one of "+@#€$£%&": what may open or close a selection.
bool is_kept_edge(char32_t c);

// [debut, fin) cut to the length of `chars`, then narrowed to its first and last kept edge
// characters; empty when it holds none, or when debut is at or after fin.
TextRange trimmed_selection(std::u32string_view chars, std::uint64_t debut, std::uint64_t fin);

}  // namespace zephane::app
