/*
 * Folds one character through its decomposition and keeps the results for the Latin blocks in a
 * table.
 */
#include "text/char_folds.h"

#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

constexpr char32_t right_single_quotation_mark = U'\u2019';

}  // namespace

void append_folded_by_database(std::string& out, char32_t c) {
  for (const char32_t part : nfd_char(c)) {
    if (is_mark(part)) continue;
    const char32_t lower = simple_lower(part);
    append_utf8(out, lower == right_single_quotation_mark ? U'\'' : lower);
  }
}

const std::array<std::string, latin_end>& latin_folds() {
  // Made at the first call, once even when several threads arrive together. The index is the code
  // point: folds[0xC9] holds "e".
  static const std::array<std::string, latin_end> folds = [] {
    std::array<std::string, latin_end> out;
    for (char32_t c = 0; c < latin_end; ++c) append_folded_by_database(out[c], c);
    return out;
  }();
  return folds;
}

}  // namespace zephane::text
