/*
 * Folds a whole text without offsets, taking ASCII runs and other characters in turn; runs of
 * white space are not merged as in fold_with_offsets.
 */
#include "zephane/text/folding.h"

#include <string>

#include "text/char_folds.h"
#include "text/eight_bytes.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

std::string fold_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t ascii_end = i;
    // The run must be ASCII alone: append_ascii_lower adds to eight bytes as one word, and a
    // higher byte could carry into its neighbour.
    while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80) {
      ++ascii_end;
    }
    if (ascii_end > i) {
      append_ascii_lower(out, text.substr(i, ascii_end - i));
      i = ascii_end;
      continue;
    }
    const DecodedChar d = decode_at(text, i);
    append_folded(out, d.code_point);
    i += d.length;
  }
  return out;
}

}  // namespace zephane::text
