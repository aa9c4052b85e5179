#include "zephane/text/folding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

constexpr char32_t right_single_quotation_mark = U'\u2019';
constexpr std::size_t tolerant_min_alphanumerics = 5;

// Characters below this are folded from a table made once: the Latin blocks hold nearly
// every character of a French text.
constexpr char32_t latin_end = 0x250;

char ascii_lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

constexpr bool is_ascii_white_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool is_ascii_alphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

constexpr std::array<bool, 0x80> ascii_alphanumerics = [] {
  std::array<bool, 0x80> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = is_ascii_alphanumeric(static_cast<unsigned char>(c));
  }
  return table;
}();

bool step_over_non_ascii_alphanumeric(std::string_view utf8, std::size_t& at) {
  const DecodedChar d = decode_at(utf8, at);
  at += d.length;
  return is_alphanumeric(d.code_point);
}

// Whether the character at `at` is a letter or digit, stepping `at` over it. Small enough
// to be inlined in the loops over every byte of a page.
inline bool step_over_alphanumeric(std::string_view utf8, std::size_t& at) {
  const auto byte = static_cast<unsigned char>(utf8[at]);
  if (byte >= 0x80) return step_over_non_ascii_alphanumeric(utf8, at);
  ++at;
  return ascii_alphanumerics[byte];
}

// A multiplicative hash of the two bytes at `at`, to be cut to its top bits.
std::uint32_t pair_hash(std::string_view bytes, std::size_t at) {
  const auto high = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
  const std::uint32_t pair = (high << 8) | static_cast<unsigned char>(bytes[at + 1]);
  return pair * 2654435761u;
}

// Folding each character alone gives the same result as folding a whole text: NFD only
// reorders marks, and marks are dropped.
void append_folded_by_database(std::string& out, char32_t c) {
  for (const char32_t part : nfd_char(c)) {
    if (is_mark(part)) continue;
    const char32_t lower = simple_lower(part);
    append_utf8(out, lower == right_single_quotation_mark ? U'\'' : lower);
  }
}

const std::array<std::string, latin_end>& latin_folds() {
  static const std::array<std::string, latin_end> folds = [] {
    std::array<std::string, latin_end> out;
    for (char32_t c = 0; c < latin_end; ++c) append_folded_by_database(out[c], c);
    return out;
  }();
  return folds;
}

// The alphanumeric characters of `folded` (valid UTF-8), appended to `out`.
void append_alphanumerics(std::string& out, std::string_view folded) {
  for (std::size_t i = 0; i < folded.size();) {
    const DecodedChar d = decode_at(folded, i);
    if (is_alphanumeric(d.code_point)) out.append(folded, i, d.length);
    i += d.length;
  }
}

std::string folded_char(char32_t c) {
  std::string folded;
  append_folded_by_database(folded, c);
  return folded;
}

// The match key of each character of the Latin blocks.
const std::array<std::string, latin_end>& latin_keys() {
  static const std::array<std::string, latin_end> keys = [] {
    std::array<std::string, latin_end> out;
    for (char32_t c = 0; c < latin_end; ++c) append_alphanumerics(out[c], latin_folds()[c]);
    return out;
  }();
  return keys;
}

// Appends the folded form of one character.
void append_folded(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(ascii_lower(static_cast<unsigned char>(c)));
  } else if (c < latin_end) {
    out += latin_folds()[c];
  } else {
    append_folded_by_database(out, c);
  }
}

char32_t char_before(std::string_view utf8, std::size_t offset) {
  return decode_at(utf8, previous_boundary(utf8, offset)).code_point;
}

bool alphanumeric_before(std::string_view utf8, std::size_t offset) {
  if (offset == 0) return false;
  const auto byte = static_cast<unsigned char>(utf8[offset - 1]);
  if (byte < 0x80) return ascii_alphanumerics[byte];
  return is_alphanumeric(char_before(utf8, offset));
}

bool alphanumeric_at(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return false;
  const auto byte = static_cast<unsigned char>(utf8[offset]);
  if (byte < 0x80) return ascii_alphanumerics[byte];
  return is_alphanumeric(decode_at(utf8, offset).code_point);
}

// Whether `utf8` holds `wanted` letters or digits or more; it stops once it has them.
bool has_alphanumerics(std::string_view utf8, std::size_t wanted) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size() && count < wanted;) {
    count += step_over_alphanumeric(utf8, i) ? 1 : 0;
  }
  return count >= wanted;
}

// The maximal runs of characters that are (or are not) white space.
template <typename Visit>
void for_each_word(std::string_view text, Visit visit) {
  // The length of the white-space character at `i`, or 0 when there is another character.
  const auto space_at = [&](std::size_t i) -> std::size_t {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) return is_ascii_white_space(byte) ? 1 : 0;
    const DecodedChar d = decode_at(text, i);
    return is_white_space(d.code_point) ? d.length : 0;
  };
  const auto other_length = [&](std::size_t i) -> std::size_t {
    return static_cast<unsigned char>(text[i]) < 0x80 ? 1 : decode_at(text, i).length;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    for (std::size_t length; i < text.size() && (length = space_at(i)) != 0;) i += length;
    const std::size_t start = i;
    while (i < text.size() && space_at(i) == 0) i += other_length(i);
    if (i > start) visit(text.substr(start, i - start));
  }
}

// count_chars(word) >= 3, reading three characters at most.
bool has_three_chars(std::string_view word) {
  std::size_t i = 0;
  for (int counted = 0; counted < 3; ++counted) {
    if (i >= word.size()) return false;
    i += static_cast<unsigned char>(word[i]) < 0x80 ? 1 : decode_at(word, i).length;
  }
  return true;
}

// The bytes of ASCII characters other than white space.
constexpr std::array<bool, 0x100> plain_ascii = [] {
  std::array<bool, 0x100> table{};
  for (std::size_t c = 0; c < 0x80; ++c) {
    table[c] = !is_ascii_white_space(static_cast<unsigned char>(c));
  }
  return table;
}();

static_assert(std::endian::native == std::endian::little, "eight bytes are read as one word");

// Eight bytes at a time, read and written whole: the loops over every byte of a page go
// through ASCII text mostly.
constexpr std::uint64_t every_byte = 0x0101010101010101ULL;
constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

std::uint64_t load_eight(const char* bytes) {
  std::uint64_t block = 0;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

// The high bit of each byte of `block` (ASCII bytes only) that is at least `low`.
constexpr std::uint64_t bytes_at_least(std::uint64_t block, unsigned char low) {
  return (block + (0x80 - low) * every_byte) & high_bits;
}

// Eight ASCII bytes lowered at once.
std::uint64_t ascii_lower_eight(std::uint64_t block) {
  const std::uint64_t upper = bytes_at_least(block, 'A') & ~bytes_at_least(block, 'Z' + 1);
  return block | (upper >> 2);
}

// The high bit of each of eight ASCII bytes that is a letter or digit.
std::uint64_t ascii_alphanumerics_eight(std::uint64_t block) {
  const std::uint64_t digits = bytes_at_least(block, '0') & ~bytes_at_least(block, '9' + 1);
  const std::uint64_t folded_case = block | (0x20 * every_byte);
  const std::uint64_t letters =
      bytes_at_least(folded_case, 'a') & ~bytes_at_least(folded_case, 'z' + 1);
  return digits | letters;
}

void append_ascii_lower(std::string& out, std::string_view ascii) {
  const std::size_t old_size = out.size();
  // The size is the one asked for, not the one the callback is given: GCC 12 hands it the
  // grown capacity when the string had to grow.
  const std::size_t new_size = old_size + ascii.size();
  out.resize_and_overwrite(new_size, [&](char* bytes, std::size_t) {
    std::size_t k = 0;
    for (; k + 8 <= ascii.size(); k += 8) {
      const std::uint64_t lowered = ascii_lower_eight(load_eight(ascii.data() + k));
      std::memcpy(bytes + old_size + k, &lowered, sizeof lowered);
    }
    for (; k < ascii.size(); ++k) {
      bytes[old_size + k] = ascii_lower(static_cast<unsigned char>(ascii[k]));
    }
    return new_size;
  });
}

// The letters and digits, lowered, of the ASCII run of `text` from `from`, appended to
// `out`; gives the end of the run. Every byte is written, and only those kept are counted.
std::size_t append_lower_ascii_alphanumerics(std::string& out, std::string_view text,
                                             std::size_t from) {
  std::size_t at = from;
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + text.size() - from, [&](char* bytes, std::size_t) {
    std::size_t size = old_size;
    for (; at < text.size() && static_cast<unsigned char>(text[at]) < 0x80; ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      bytes[size] = ascii_lower(byte);
      size += ascii_alphanumerics[byte] ? 1 : 0;
    }
    return size;
  });
  return at;
}

// Whether the eight bytes are printable ASCII or spaces, with no two spaces side by side
// and no space last: after a character that is not white space, all stand in one run of
// words with single spaces.
bool is_run_of_single_spaced_words(const char* bytes) {
  const std::uint64_t block = load_eight(bytes);
  if ((block & high_bits) != 0 || bytes_at_least(block, ' ') != high_bits) return false;
  // Spaces are the bytes below '!' now.
  const std::uint64_t spaces = ~bytes_at_least(block, '!') & high_bits;
  return (spaces & (spaces << 8)) == 0 && (spaces >> 56) == 0;
}

// Where a run of folded bytes comes from: either byte for byte from the source bytes that
// start at `source_start` (ASCII runs, one-byte folds), or all from the one character at
// `source_start` that folded into them.
struct FoldPiece {
  std::size_t folded_start = 0;
  std::size_t source_start = 0;
  bool byte_for_byte = true;
};

// A folded text and where its bytes come from in the source. Pieces rather than one offset
// per byte: a page folds into a few pieces per accented word, and offsets are looked up
// only where a term is found.
struct FoldedText {
  static constexpr std::size_t block_size = 32;

  std::string text;
  std::vector<FoldPiece> pieces;  // sorted by folded_start, the first at 0
  // For each block of `block_size` folded bytes, the piece that holds its first byte, so
  // that a look-up steps over a few pieces at most.
  std::vector<std::size_t> block_pieces;
  std::size_t source_size = 0;

  void index_blocks() {
    block_pieces.resize((text.size() + block_size - 1) / block_size);
    std::size_t piece = 0;
    for (std::size_t block = 0; block < block_pieces.size(); ++block) {
      while (piece + 1 < pieces.size() && pieces[piece + 1].folded_start <= block * block_size) {
        ++piece;
      }
      block_pieces[block] = piece;
    }
  }

  // A fold made of `base` without the spaces before `base_joins` has no pieces of its own:
  // its offsets are those of the same bytes in `base`.
  const FoldedText* base = nullptr;
  const std::vector<std::size_t>* base_joins = nullptr;

  // The source offset of the character that produced folded byte `at`; the length of the
  // source for the end of the fold.
  std::size_t source_offset(std::size_t at) const {
    if (at >= text.size()) return source_size;
    if (base != nullptr) {
      const auto dropped_before = std::upper_bound(base_joins->begin(), base_joins->end(), at);
      return base->source_offset(at +
                                 static_cast<std::size_t>(dropped_before - base_joins->begin()));
    }
    std::size_t piece = block_pieces[at / block_size];
    while (piece + 1 < pieces.size() && pieces[piece + 1].folded_start <= at) ++piece;
    const FoldPiece& found = pieces[piece];
    return found.byte_for_byte ? found.source_start + (at - found.folded_start)
                               : found.source_start;
  }
};

// The places of a folded text where a whole-word match can begin (the start, and every
// character after one that is no letter or digit) sorted by the pair of bytes that starts
// there (hashed into buckets), so that a text searched for many needles only compares at
// the word starts where their first two bytes stand. Ascending within each bucket.
class WordStartIndex {
 public:
  explicit WordStartIndex(std::string_view folded) {
    if (folded.size() < 2 || folded.size() > max_size) return;
    // Every place is written and only word starts are kept: no branch on the letters.
    const auto starts = std::make_unique_for_overwrite<std::uint32_t[]>(folded.size());
    std::size_t start_count = 0;
    bool after_alphanumeric = false;
    const std::size_t end = folded.size() - 1;
    for (std::size_t at = 0; at < end;) {
      if (at + 8 <= end) {
        const std::uint64_t block = load_eight(folded.data() + at);
        if ((block & high_bits) == 0) {
          // The word starts of eight ASCII bytes are the bytes after no letter or digit.
          const std::uint64_t alphanumerics = ascii_alphanumerics_eight(block);
          std::uint64_t block_starts =
              ~((alphanumerics << 8) | (after_alphanumeric ? 0x80u : 0u)) & high_bits;
          for (; block_starts != 0; block_starts &= block_starts - 1) {
            starts[start_count++] =
                static_cast<std::uint32_t>(at + (std::countr_zero(block_starts) >> 3));
          }
          after_alphanumeric = (alphanumerics >> 63) != 0;
          at += 8;
          continue;
        }
      }
      starts[start_count] = static_cast<std::uint32_t>(at);
      start_count += after_alphanumeric ? 0 : 1;
      after_alphanumeric = step_over_alphanumeric(folded, at);
    }
    // Each start's bucket is worked out once, for the count and for the placing.
    const auto buckets = std::make_unique_for_overwrite<std::uint8_t[]>(start_count);
    std::array<std::uint32_t, bucket_count> counts{};
    for (std::size_t k = 0; k < start_count; ++k) {
      buckets[k] = static_cast<std::uint8_t>(bucket_of(folded, starts[k]));
      ++counts[buckets[k]];
    }
    for (std::size_t bucket = 0; bucket < bucket_count; ++bucket) {
      begins_[bucket + 1] = begins_[bucket] + counts[bucket];
    }
    places_.resize(start_count);
    std::array<std::uint32_t, bucket_count> filled{};
    for (std::size_t k = 0; k < start_count; ++k) {
      places_[begins_[buckets[k]] + filled[buckets[k]]++] = starts[k];
    }
    ready_ = true;
  }

  // Whether the index holds the places (a text too short or too long has none).
  bool ready() const { return ready_; }

  // The word starts whose first two bytes may be those of `needle` (two bytes or more).
  std::span<const std::uint32_t> candidates(std::string_view needle) const {
    const std::size_t bucket = bucket_of(needle, 0);
    return std::span<const std::uint32_t>(places_).subspan(begins_[bucket],
                                                           begins_[bucket + 1] - begins_[bucket]);
  }

 private:
  static constexpr std::size_t bucket_count = 256;
  static constexpr std::size_t max_size = std::size_t{1} << 31;

  static std::size_t bucket_of(std::string_view bytes, std::size_t at) {
    return pair_hash(bytes, at) >> 24;
  }

  std::vector<std::uint32_t> places_;
  std::array<std::uint32_t, bucket_count + 1> begins_{};
  bool ready_ = false;
};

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

// How the tolerant fold of a text differs from its exact fold. They differ once one of
// them takes a space the other leaves out: no other place can give that space's source
// offset.
struct FoldDifference {
  bool folds_differ = false;
  // Whether the tolerant fold is the exact one without some of its spaces, as it is unless
  // a character that folds to nothing stands by a line break.
  bool spaces_dropped_only = true;
  // Where the tolerant fold joins two pieces the exact fold keeps apart: the offset in the
  // tolerant fold of the byte after each dropped space, ascending.
  std::vector<std::size_t> joins;
};

// The fold of `text` in `mode`. The exact fold also gives how the tolerant one differs
// from it: they differ only at the white space that a tolerant fold drops between two
// letters, so only the size of the tolerant fold and whether it ends with a space are
// followed.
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

std::size_t trim_trailing_white_space(std::string_view text, std::size_t start, std::size_t end) {
  while (end > start) {
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) {
      if (!is_ascii_white_space(last)) break;
      --end;
      continue;
    }
    const std::size_t before = previous_boundary(text, end);
    if (!is_white_space(decode_at(text, before).code_point)) break;
    end = before;
  }
  return end;
}

// Adds the tolerant ranges that overlap no exact range and no tolerant range added before.
// Both lists come sorted by start.
void merge_tolerant(std::vector<ByteRange>& ranges, const std::vector<ByteRange>& tolerant) {
  if (tolerant.empty()) return;
  const std::size_t exact_count = ranges.size();
  std::vector<std::uint64_t> exact_end_so_far(exact_count);
  std::uint64_t max_end = 0;
  for (std::size_t k = 0; k < exact_count; ++k)
    exact_end_so_far[k] = max_end = std::max(max_end, ranges[k].end);

  std::uint64_t tolerant_max_end = 0;
  bool any_tolerant = false;
  for (const ByteRange& candidate : tolerant) {
    const auto starts_before_end = std::partition_point(
        ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(exact_count),
        [&](const ByteRange& r) { return r.start < candidate.end; });
    const auto before = static_cast<std::size_t>(starts_before_end - ranges.begin());
    if (before > 0 && exact_end_so_far[before - 1] > candidate.start) continue;
    if (any_tolerant && tolerant_max_end > candidate.start) continue;
    ranges.push_back(candidate);
    tolerant_max_end = std::max(tolerant_max_end, candidate.end);
    any_tolerant = true;
  }
}

// Whether an occurrence of `needle` can begin inside another one, just after a character
// of it that is no letter or digit ("ab ab" in "ab ab ab"). A search that refuses the first
// goes on after it and so passes over the second: only a search that visits every place,
// not only the word starts, gives the same ranges.
bool overlaps_itself_at_word_start(std::string_view needle) {
  for (std::size_t i = 0; i < needle.size();) {
    const bool alphanumeric = step_over_alphanumeric(needle, i);
    if (i < needle.size() && !alphanumeric &&
        needle.compare(i, std::string_view::npos, needle, 0, needle.size() - i) == 0) {
      return true;
    }
  }
  return false;
}

// The first place at or after `from` where `needle` stands in `haystack`, as
// std::string_view::find gives it, or with an index the first such word start.
std::size_t find_needle(std::string_view haystack, const WordStartIndex* index,
                        std::string_view needle, std::size_t from) {
  if (index == nullptr) return haystack.find(needle, from);
  const std::span<const std::uint32_t> places = index->candidates(needle);
  auto place = std::lower_bound(places.begin(), places.end(), from);
  for (; place != places.end(); ++place) {
    // The last byte first: a place that shares only the first two bytes fails there.
    const std::size_t last = *place + needle.size() - 1;
    if (last >= haystack.size() || haystack[last] != needle.back()) continue;
    if (haystack.compare(*place, needle.size(), needle) == 0) return *place;
  }
  return std::string_view::npos;
}

// The ranges of `text` whose folded form is `needle` standing as a whole. A place with a
// letter or digit before it is always refused, so the index of word starts finds the same
// ranges; it must not be given for a needle that can hide its own occurrences.
// The source range of the match of `needle` at folded byte `at`, when it stands as a whole
// and holds more than white space.
std::optional<ByteRange> match_range(std::string_view text, const FoldedText& folded,
                                     std::size_t at, std::size_t needle_size) {
  const std::string_view haystack = folded.text;
  const std::size_t after = at + needle_size;
  if (alphanumeric_before(haystack, at) || alphanumeric_at(haystack, after)) return std::nullopt;
  const std::size_t start = folded.source_offset(at);
  std::size_t e = folded.source_offset(after);
  if (e <= start) e = start + decode_at(text, start).length;
  const std::size_t end = trim_trailing_white_space(text, start, e);
  if (end <= start) return std::nullopt;
  return ByteRange{start, end};
}

std::vector<ByteRange> search_folded(std::string_view text, const FoldedText& folded,
                                     std::string_view needle,
                                     const WordStartIndex* index = nullptr) {
  if (index != nullptr && (!index->ready() || needle.size() < 2)) index = nullptr;
  std::vector<ByteRange> ranges;
  const std::string_view haystack = folded.text;

  std::size_t p = 0;
  while (p <= haystack.size()) {
    const std::size_t c = find_needle(haystack, index, needle, p);
    if (c == std::string_view::npos) break;
    if (const std::optional<ByteRange> range = match_range(text, folded, c, needle.size())) {
      ranges.push_back(*range);
    }
    p = c + needle.size();
    while (p < haystack.size() && (static_cast<unsigned char>(haystack[p]) & 0xC0) == 0x80) ++p;
  }
  return ranges;
}

// Byte pairs hashed into a set of bits.
class BytePairs {
 public:
  static constexpr std::size_t bucket_count = 1024;

  static std::size_t bucket_of(std::string_view bytes, std::size_t at) {
    return pair_hash(bytes, at) >> 22;
  }

  void add(std::size_t bucket) { bits_.set(bucket); }
  bool holds(std::size_t bucket) const { return bits_.test(bucket); }
  bool shares_any(const BytePairs& other) const { return (bits_ & other.bits_).any(); }

 private:
  std::bitset<bucket_count> bits_;
};

BytePairs pairs_of(std::string_view bytes) {
  BytePairs pairs;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) pairs.add(BytePairs::bucket_of(bytes, at));
  return pairs;
}

// The joins of a tolerant fold that have a byte on either side, with the bucket of the two
// bytes about each, so that a needle with none of those pairs passes them all at once.
struct JoinPairs {
  JoinPairs(std::string_view tolerant, const std::vector<std::size_t>& all_joins) {
    for (const std::size_t join : all_joins) {
      if (join == 0 || join >= tolerant.size()) continue;
      joins.push_back(join);
      buckets.push_back(static_cast<std::uint16_t>(BytePairs::bucket_of(tolerant, join - 1)));
      pairs.add(buckets.back());
    }
  }

  std::vector<std::size_t> joins;
  std::vector<std::uint16_t> buckets;
  BytePairs pairs;
};

// The tolerant ranges of `needle` that merge_tolerant can keep, when the tolerant fold only
// drops spaces of the exact one and the needle cannot hide its own occurrences. A tolerant
// match with no join inside it stands, with the same neighbours or spaces for neighbours,
// in the exact fold as well, where it gives the same range: it overlaps that exact range
// and is never kept. So only the matches across a join are looked for, and only at the
// joins whose two bytes the needle holds side by side.
std::vector<ByteRange> search_across_joins(std::string_view text, const FoldedText& tolerant,
                                           const JoinPairs& join_pairs, std::string_view needle) {
  std::vector<ByteRange> ranges;
  const std::string_view haystack = tolerant.text;
  const BytePairs pairs = pairs_of(needle);
  if (!pairs.shares_any(join_pairs.pairs)) return ranges;
  std::size_t next_start = 0;
  for (std::size_t k = 0; k < join_pairs.joins.size(); ++k) {
    if (!pairs.holds(join_pairs.buckets[k])) continue;
    const std::size_t join = join_pairs.joins[k];
    // The matches that start before the join and end after it.
    const std::size_t earliest = join + 1 > needle.size() ? join + 1 - needle.size() : 0;
    const std::size_t first = std::max(next_start, earliest);
    if (first >= join) continue;
    const std::string_view window = haystack.substr(first, join - first + needle.size() - 1);
    for (std::size_t found = window.find(needle); found != std::string_view::npos;
         found = window.find(needle, found + 1)) {
      if (const std::optional<ByteRange> range =
              match_range(text, tolerant, first + found, needle.size())) {
        ranges.push_back(*range);
      }
    }
    next_start = join;
  }
  return ranges;
}

// Whether `text` is ASCII words joined by single spaces: its own needle.
bool is_single_spaced_ascii(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == ' ' ? text[i - 1] == ' ' : !plain_ascii[byte]) return false;
  }
  return true;
}

// The needle of a term from its fold: its words joined by single spaces, `folded` itself
// when it is so already, else built in `storage`. White space folds into white space only,
// and nothing else does, so the fold of a term has the words of the fold of the term trimmed.
std::string_view needle_of_folded(std::string_view folded, std::string& storage) {
  if (is_single_spaced_ascii(folded)) return folded;
  for_each_word(folded, [&](std::string_view word) {
    if (!storage.empty()) storage.push_back(' ');
    storage.append(word);
  });
  return storage;
}

// The exact ranges, then the tolerant ones that overlap none before them, sorted.
// `search(needle, mode)` gives the ranges of one fold. When both folds are the same, the
// tolerant search could add nothing and is left out.
template <typename Search>
std::vector<ByteRange> needle_occurrences(std::string_view needle, Search search,
                                          bool folds_differ) {
  if (needle.empty()) return {};
  std::vector<ByteRange> ranges = search(needle, MatchMode::exact);
  if (!folds_differ || !has_alphanumerics(needle, tolerant_min_alphanumerics)) return ranges;
  const std::size_t exact_count = ranges.size();
  merge_tolerant(ranges, search(needle, MatchMode::tolerant));
  if (ranges.size() == exact_count) return ranges;
  std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return ranges;
}

}  // namespace

std::string fold_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t ascii_end = i;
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

std::string match_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  append_match_key(key, text);
  return key;
}

void append_match_key(std::string& key, std::string_view text) {
  // Each character is folded and filtered on its own, as fold_text folds each alone: no
  // folded copy of the whole text is made.
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      i = append_lower_ascii_alphanumerics(key, text, i);
      continue;
    }
    const DecodedChar d = decode_at(text, i);
    i += d.length;
    if (d.code_point < latin_end) {
      key += latin_keys()[d.code_point];
    } else {
      append_alphanumerics(key, folded_char(d.code_point));
    }
  }
}

std::vector<ByteRange> match_folded_words(std::string_view text, std::string_view needle,
                                          MatchMode mode) {
  if (needle.empty()) return {};
  return search_folded(text, fold_with_offsets(text, mode), needle);
}

std::vector<ByteRange> find_term_occurrences(std::string_view text, std::string_view term) {
  const FoldedText exact = fold_with_offsets(text, MatchMode::exact);
  const auto search = [&](std::string_view needle, MatchMode mode) {
    if (mode == MatchMode::exact) return search_folded(text, exact, needle);
    return search_folded(text, fold_with_offsets(text, MatchMode::tolerant), needle);
  };
  const std::string folded = fold_text(term);
  std::string storage;
  return needle_occurrences(needle_of_folded(folded, storage), search, true);
}

// The tolerant fold of `text`, when it differs from `exact` only by the spaces dropped
// before `difference.joins`, is made from it without another walk over the text. The
// result reads `exact` and `difference` for its offsets.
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

struct TermSearch::Folds {
  explicit Folds(std::string_view source)
      : text(source),
        difference(fold_with_offsets(text, exact, MatchMode::exact)),
        tolerant(tolerant_fold(text, exact, difference)),
        join_pairs(tolerant.text, difference.joins),
        exact_index(exact.text) {}

  std::string_view text;
  FoldedText exact;
  FoldDifference difference;
  FoldedText tolerant;
  JoinPairs join_pairs;
  WordStartIndex exact_index;
};

TermSearch::TermSearch(std::string_view text) : folds_(std::make_unique<const Folds>(text)) {}

TermSearch::~TermSearch() = default;
TermSearch::TermSearch(TermSearch&&) noexcept = default;
TermSearch& TermSearch::operator=(TermSearch&&) noexcept = default;

std::vector<ByteRange> TermSearch::occurrences(std::string_view term) const {
  return occurrences_of_folded(fold_text(term));
}

std::vector<ByteRange> TermSearch::occurrences_of_folded(std::string_view folded_term) const {
  const Folds& folds = *folds_;
  // Both searches are for one needle: whether it can hide its own occurrences is found once.
  const auto search = [&, hides_itself = std::optional<bool>()](std::string_view needle,
                                                                MatchMode mode) mutable {
    if (!hides_itself) hides_itself = overlaps_itself_at_word_start(needle);
    if (mode == MatchMode::exact) {
      return search_folded(folds.text, folds.exact, needle,
                           *hides_itself ? nullptr : &folds.exact_index);
    }
    if (folds.difference.spaces_dropped_only && !*hides_itself) {
      return search_across_joins(folds.text, folds.tolerant, folds.join_pairs, needle);
    }
    return search_folded(folds.text, folds.tolerant, needle);
  };
  std::string storage;
  return needle_occurrences(needle_of_folded(folded_term, storage), search,
                            folds.difference.folds_differ);
}

std::optional<std::string_view> surname_word(std::string_view name) {
  // One walk over the words: the count of candidates, the last one and the first one
  // without a lower-case letter are all it needs.
  std::size_t candidate_count = 0;
  std::optional<std::string_view> last;
  std::optional<std::string_view> without_lower;
  for_each_word(name, [&](std::string_view word) {
    if (!has_three_chars(word)) return;
    ++candidate_count;
    last = word;
    if (without_lower) return;
    bool has_lower = false;
    for (std::size_t i = 0; i < word.size() && !has_lower;) {
      const DecodedChar d = decode_at(word, i);
      has_lower = is_lower(d.code_point);
      i += d.length;
    }
    if (!has_lower) without_lower = word;
  });
  if (candidate_count < 2) return std::nullopt;
  return without_lower ? without_lower : last;
}

}  // namespace zephane::text
