#pragma once

// Surnames known without a hyphen, looked for where they are written with one. A line's end
// that falls at a compound name's own hyphen before a small letter ("Le Gall-⏎quéré") reads
// as one word without it ("Gallquéré"), as a word the line's end cut does ("Kerangal"); the
// same name written elsewhere keeps its hyphen ("LE GALL-QUÉRÉ").

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zephane::detect {

// A word of a text written with a hyphen, and the known value whose surname it is.
struct HyphenatedForm {
  std::size_t start, end;
  std::size_t value;
};

class HyphenatedSurnames {
 public:
  // A surname of the known value `value`; one holding a hyphen, or of fewer than four
  // letters, is not kept. The first value added keeps a surname two values share.
  void add(std::string_view surname, std::size_t value);

  // Each word of `text` that opens with a capital and holds a hyphen between two letters,
  // whose letters are those of a surname added, compared as match_key compares them; in
  // text order.
  std::vector<HyphenatedForm> forms_in(std::string_view text) const;

 private:
  std::unordered_map<std::string, std::size_t> values_;  // by the surname's match key
};

}  // namespace zephane::detect
