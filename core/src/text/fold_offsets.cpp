#include "text/fold_offsets.h"

#include <string>

#include "text/alphanumeric_steps.h"
#include "text/ascii_chars.h"
#include "text/char_folds.h"
#include "text/eight_bytes.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

// A line break between two letters of the same case joins them in tolerant mode, so a
// word the text layer cut at a line end is found whole.
bool joins_across(std::string_view text, std::size_t run_start, std::size_t run_end,
                  bool has_line_feed) {
  if (!has_line_feed || run_start == 0 || run_end >= text.size()) return false;
  const auto byte_before = static_cast<unsigned char>(text[run_start - 1]);
  const auto byte_after = static_cast<unsigned char>(text[run_end]);
  if (byte_before < 0x80 && byte_after < 0x80) {
    return is_letter(byte_before) && is_letter(byte_after) &&
           is_upper(byte_before) == is_upper(byte_after);
  }
  const char32_t prev = char_before(text, run_start);
  const char32_t next = decode_at(text, run_end).code_point;
  return is_letter(prev) && is_letter(next) && is_upper(prev) == is_upper(next);
}

// Writes one fold and its pieces.
class FoldWriter {
 public:
  FoldWriter(FoldedText& out, std::size_t expected) : out_(out) { out_.text.reserve(expected); }

  // The ASCII characters text[start, end), with no white space but single spaces.
  void put_ascii(std::string_view text, std::size_t start, std::size_t end) {
    add_piece(start, true);
    append_ascii_lower(out_.text, text.substr(start, end - start));
  }

  void put(std::string_view piece, std::size_t source) {
    if (piece.empty()) return;
    add_piece(source, piece.size() == 1);
    out_.text.append(piece);
  }

  bool ends_with_space() const { return !out_.text.empty() && out_.text.back() == ' '; }

  void finish(std::size_t text_size) {
    out_.source_size = text_size;
    out_.index_blocks();
  }

 private:
  // Starts a piece at the end of the fold, unless it carries on the byte-for-byte piece
  // before it.
  void add_piece(std::size_t source, bool byte_for_byte) {
    const std::size_t folded = out_.text.size();
    if (byte_for_byte && !out_.pieces.empty()) {
      const FoldPiece& last = out_.pieces.back();
      if (last.byte_for_byte && last.source_start + (folded - last.folded_start) == source) return;
    }
    out_.pieces.push_back({folded, source, byte_for_byte});
  }

  FoldedText& out_;
};

}  // namespace

// They differ only at the white space that a tolerant fold drops between two letters, so
// only the size of the tolerant fold and whether it ends with a space are followed.
FoldDifference fold_with_offsets(std::string_view text, FoldedText& out, MatchMode mode) {
  FoldWriter writer(out, text.size());
  FoldDifference difference;
  std::size_t tolerant_size = 0;
  bool tolerant_ends_with_space = false;
  // Past a character that is not white space, neither fold ends with a space: no such
  // character folds into white space.
  const auto put_other = [&](std::size_t size) {
    if (size == 0) return;
    tolerant_size += size;
    tolerant_ends_with_space = false;
  };
  std::string piece;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto is_plain_ascii = [&](std::size_t at) {
      return plain_ascii[static_cast<unsigned char>(text[at])];
    };
    if (is_plain_ascii(i)) {
      // One space between two such characters folds to itself in both folds, as its run
      // of white space would: words go by in one piece.
      std::size_t end = i + 1;
      for (;;) {
        if (end + 8 <= text.size() && is_run_of_single_spaced_words(text.data() + end)) {
          end += 8;
        } else if (end < text.size() && is_plain_ascii(end)) {
          ++end;
        } else if (end + 1 < text.size() && text[end] == ' ' && is_plain_ascii(end + 1)) {
          end += 2;
        } else {
          break;
        }
      }
      writer.put_ascii(text, i, end);
      put_other(end - i);
      i = end;
      continue;
    }
    // Past a plain ASCII character, an ASCII byte is white space.
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      const DecodedChar d = decode_at(text, i);
      if (!is_white_space(d.code_point)) {
        piece.clear();
        append_folded(piece, d.code_point);
        writer.put(piece, i);
        put_other(piece.size());
        i += d.length;
        continue;
      }
    }
    const std::size_t run_start = i;
    bool has_line_feed = false;
    while (i < text.size()) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x80) {
        if (!is_ascii_white_space(byte)) break;
        has_line_feed = has_line_feed || byte == '\n';
        ++i;
        continue;
      }
      const DecodedChar w = decode_at(text, i);
      if (!is_white_space(w.code_point)) break;
      i += w.length;
    }
    // A character that folds to nothing (a mark) can leave the last space in place; a
    // fold never holds two spaces in a row.
    const bool tolerant_space =
        !joins_across(text, run_start, i, has_line_feed) && !tolerant_ends_with_space;
    if (tolerant_space) {
      ++tolerant_size;
      tolerant_ends_with_space = true;
    }
    if (mode == MatchMode::tolerant) {
      if (tolerant_space) writer.put(" ", run_start);
      continue;
    }
    const bool exact_space = !writer.ends_with_space();
    if (exact_space) writer.put(" ", run_start);
    if (exact_space && !tolerant_space) {
      difference.folds_differ = true;
      difference.joins.push_back(tolerant_size);
    } else if (tolerant_space && !exact_space) {
      difference.folds_differ = true;
      difference.spaces_dropped_only = false;
    }
  }
  writer.finish(text.size());
  return difference;
}

FoldedText fold_with_offsets(std::string_view text, MatchMode mode) {
  FoldedText folded;
  fold_with_offsets(text, folded, mode);
  return folded;
}

FoldedText tolerant_fold(std::string_view text, const FoldedText& exact,
                         const FoldDifference& difference) {
  if (!difference.folds_differ) return {};
  if (!difference.spaces_dropped_only) return fold_with_offsets(text, MatchMode::tolerant);
  FoldedText tolerant;
  tolerant.text.reserve(exact.text.size() - difference.joins.size());
  std::size_t copied = 0;
  // The k-th join (from 0) stands k bytes further in the exact fold, after its space.
  for (std::size_t k = 0; k < difference.joins.size(); ++k) {
    const std::size_t space = difference.joins[k] + k;
    tolerant.text.append(exact.text, copied, space - copied);
    copied = space + 1;
  }
  tolerant.text.append(exact.text, copied);
  tolerant.source_size = exact.source_size;
  tolerant.base = &exact;
  tolerant.base_joins = &difference.joins;
  return tolerant;
}

}  // namespace zephane::text
