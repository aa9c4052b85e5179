#include "zephane/text/folding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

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

bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
  return offset > 0 && is_alphanumeric(char_before(utf8, offset));
}

bool alphanumeric_at(std::string_view utf8, std::size_t offset) {
  return offset < utf8.size() && is_alphanumeric(decode_at(utf8, offset).code_point);
}

std::size_t count_alphanumerics(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const DecodedChar d = decode_at(utf8, i);
    if (is_alphanumeric(d.code_point)) ++count;
    i += d.length;
  }
  return count;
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

// A folded text and, for each of its bytes, the offset in the source of the character
// that produced it, plus one final entry: the length of the source.
struct FoldedText {
  std::string text;
  std::vector<std::size_t> source_offset;
};

// The places of a folded text sorted by the pair of bytes that starts there (hashed into
// buckets), so that a text searched for many needles only compares at the places where
// their first two bytes stand. Ascending within each bucket.
class PairIndex {
 public:
  explicit PairIndex(std::string_view folded) {
    if (folded.size() < 2 || folded.size() > max_size) return;
    std::array<std::uint32_t, bucket_count> counts{};
    for (std::size_t at = 0; at + 1 < folded.size(); ++at) ++counts[bucket_of(folded, at)];
    for (std::size_t bucket = 0; bucket < bucket_count; ++bucket) {
      starts_[bucket + 1] = starts_[bucket] + counts[bucket];
    }
    places_.resize(starts_.back());
    std::array<std::uint32_t, bucket_count> filled{};
    for (std::size_t at = 0; at + 1 < folded.size(); ++at) {
      const std::size_t bucket = bucket_of(folded, at);
      places_[starts_[bucket] + filled[bucket]++] = static_cast<std::uint32_t>(at);
    }
  }

  // Whether the index holds the places (a text too short or too long has none).
  bool ready() const { return !places_.empty(); }

  // The places whose first two bytes may be those of `needle` (two bytes or more).
  std::span<const std::uint32_t> candidates(std::string_view needle) const {
    const std::size_t bucket = bucket_of(needle, 0);
    return std::span<const std::uint32_t>(places_).subspan(starts_[bucket],
                                                           starts_[bucket + 1] - starts_[bucket]);
  }

 private:
  static constexpr std::size_t bucket_count = 1024;
  static constexpr std::size_t max_size = std::size_t{1} << 31;

  static std::size_t bucket_of(std::string_view bytes, std::size_t at) {
    const auto high = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
    const std::uint32_t pair = (high << 8) | static_cast<unsigned char>(bytes[at + 1]);
    return (pair * 2654435761u) >> 22;
  }

  std::vector<std::uint32_t> places_;
  std::array<std::uint32_t, bucket_count + 1> starts_{};
};

// A line break between two letters of the same case joins them in tolerant mode, so a
// word the text layer cut at a line end is found whole.
bool joins_across(std::string_view text, std::size_t run_start, std::size_t run_end,
                  bool has_line_feed) {
  if (!has_line_feed || run_start == 0 || run_end >= text.size()) return false;
  const char32_t prev = char_before(text, run_start);
  const char32_t next = decode_at(text, run_end).code_point;
  return is_letter(prev) && is_letter(next) && is_upper(prev) == is_upper(next);
}

// Writes one fold: bytes and their source offsets go into buffers sized for the usual
// case, one folded byte per source byte, which grow when a character folds longer.
class FoldWriter {
 public:
  FoldWriter(FoldedText& out, std::size_t expected) : out_(out) {
    out_.text.resize(expected);
    out_.source_offset.resize(expected);
  }

  // The ASCII characters text[start, end), with no white space but single spaces.
  void put_ascii(std::string_view text, std::size_t start, std::size_t end) {
    const std::size_t count = end - start;
    reserve(count);
    // Local pointers: stores through a char pointer would otherwise reload every member.
    char* const bytes = out_.text.data() + size_;
    std::size_t* const offsets = out_.source_offset.data() + size_;
    for (std::size_t k = 0; k < count; ++k) {
      bytes[k] = ascii_lower(static_cast<unsigned char>(text[start + k]));
      offsets[k] = start + k;
    }
    size_ += count;
  }

  void put(std::string_view piece, std::size_t source) {
    reserve(piece.size());
    piece.copy(out_.text.data() + size_, piece.size());
    std::fill_n(out_.source_offset.data() + size_, piece.size(), source);
    size_ += piece.size();
  }

  bool ends_with_space() const { return size_ > 0 && out_.text[size_ - 1] == ' '; }

  void finish(std::size_t text_size) {
    out_.text.resize(size_);
    out_.source_offset.resize(size_);
    out_.source_offset.push_back(text_size);
  }

 private:
  void reserve(std::size_t more) {
    if (size_ + more <= out_.text.size()) return;
    const std::size_t capacity = std::max(out_.text.size() * 2, size_ + more);
    out_.text.resize(capacity);
    out_.source_offset.resize(capacity);
  }

  FoldedText& out_;
  std::size_t size_ = 0;
};

// The exact and the tolerant folds of `text` (either may be left out) in one walk: they
// differ only at the white space that a tolerant fold drops between two letters.
void fold_with_offsets(std::string_view text, FoldedText* exact, FoldedText* tolerant) {
  std::vector<FoldWriter> writers;
  writers.reserve(2);
  for (FoldedText* folded : {exact, tolerant}) {
    if (folded != nullptr) writers.emplace_back(*folded, text.size());
  }
  FoldWriter* const exact_writer = exact != nullptr ? &writers.front() : nullptr;
  FoldWriter* const tolerant_writer = tolerant != nullptr ? &writers.back() : nullptr;
  std::string piece;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto is_plain_ascii = [&](std::size_t at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      return byte < 0x80 && !is_ascii_white_space(byte);
    };
    if (is_plain_ascii(i)) {
      std::size_t end = i + 1;
      for (;;) {
        while (end < text.size() && is_plain_ascii(end)) ++end;
        // One space between two such characters folds to itself in both folds, as its run
        // of white space would: words go by in one piece.
        if (end + 1 >= text.size() || text[end] != ' ' || !is_plain_ascii(end + 1)) break;
        end += 2;
      }
      for (FoldWriter& writer : writers) writer.put_ascii(text, i, end);
      i = end;
      continue;
    }
    const DecodedChar d = decode_at(text, i);
    if (!is_white_space(d.code_point)) {
      piece.clear();
      append_folded(piece, d.code_point);
      for (FoldWriter& writer : writers) writer.put(piece, i);
      i += d.length;
      continue;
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
    if (exact_writer != nullptr && !exact_writer->ends_with_space()) {
      exact_writer->put(" ", run_start);
    }
    if (tolerant_writer != nullptr && !joins_across(text, run_start, i, has_line_feed) &&
        !tolerant_writer->ends_with_space()) {
      tolerant_writer->put(" ", run_start);
    }
  }
  for (FoldWriter& writer : writers) writer.finish(text.size());
}

FoldedText fold_with_offsets(std::string_view text, MatchMode mode) {
  FoldedText folded;
  if (mode == MatchMode::exact) {
    fold_with_offsets(text, &folded, nullptr);
  } else {
    fold_with_offsets(text, nullptr, &folded);
  }
  return folded;
}

std::size_t trim_trailing_white_space(std::string_view text, std::size_t start, std::size_t end) {
  while (end > start) {
    const std::size_t before = previous_boundary(text, end);
    if (!is_white_space(decode_at(text, before).code_point)) break;
    end = before;
  }
  return end;
}

// Adds the tolerant ranges that overlap no exact range and no tolerant range added before.
// Both lists come sorted by start.
void merge_tolerant(std::vector<ByteRange>& ranges, const std::vector<ByteRange>& tolerant) {
  const std::size_t exact_count = ranges.size();
  std::vector<std::uint64_t> exact_end_so_far(exact_count);
  std::uint64_t max_end = 0;
  for (std::size_t k = 0; k < exact_count; ++k) exact_end_so_far[k] = max_end = std::max(max_end, ranges[k].end);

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

// The ranges of `text` whose folded form is `needle` standing as a whole.
// The first place at or after `from` where `needle` stands in `haystack`, as
// std::string_view::find gives it, looking only at the index's candidates when there is one.
std::size_t find_needle(std::string_view haystack, const PairIndex* index, std::string_view needle,
                        std::size_t from) {
  if (index == nullptr || !index->ready() || needle.size() < 2) return haystack.find(needle, from);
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

std::vector<ByteRange> search_folded(std::string_view text, const FoldedText& folded,
                                     std::string_view needle, const PairIndex* index = nullptr) {
  std::vector<ByteRange> ranges;
  const std::string_view haystack = folded.text;
  const auto& map = folded.source_offset;

  std::size_t p = 0;
  while (p <= haystack.size()) {
    const std::size_t c = find_needle(haystack, index, needle, p);
    if (c == std::string_view::npos) break;
    const std::size_t after = c + needle.size();
    if (!alphanumeric_before(haystack, c) && !alphanumeric_at(haystack, after)) {
      const std::size_t start = map[c];
      std::size_t e = map[after];
      if (e <= start) e = start + decode_at(text, start).length;
      const std::size_t end = trim_trailing_white_space(text, start, e);
      if (end > start) ranges.push_back({start, end});
    }
    p = after;
    while (p < haystack.size() && !is_boundary(haystack, p)) ++p;
  }
  return ranges;
}

// The needle of a term: folded, its words joined by single spaces.
std::string term_needle(std::string_view term) {
  std::string needle;
  for_each_word(fold_text(trim_white_space(term)), [&](std::string_view word) {
    if (!needle.empty()) needle.push_back(' ');
    needle.append(word);
  });
  return needle;
}

// The exact ranges, then the tolerant ones that overlap none before them, sorted.
// `search(needle, mode)` gives the ranges of one fold. When both folds are the same, the
// tolerant search could add nothing and is left out.
template <typename Search>
std::vector<ByteRange> term_occurrences(std::string_view term, Search search,
                                        bool folds_differ) {
  const std::string needle = term_needle(term);
  if (needle.empty()) return {};
  std::vector<ByteRange> ranges = search(needle, MatchMode::exact);
  if (!folds_differ || count_alphanumerics(needle) < tolerant_min_alphanumerics) return ranges;
  merge_tolerant(ranges, search(needle, MatchMode::tolerant));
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
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(ascii_lower(byte));
      ++i;
      continue;
    }
    const DecodedChar d = decode_at(text, i);
    append_folded(out, d.code_point);
    i += d.length;
  }
  return out;
}

std::string match_key(std::string_view text) {
  const std::string folded = fold_text(text);
  std::string key;
  key.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size();) {
    const auto byte = static_cast<unsigned char>(folded[i]);
    if (byte < 0x80) {
      // Folded ASCII letters are lower case already.
      if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')) key.push_back(folded[i]);
      ++i;
      continue;
    }
    const DecodedChar d = decode_at(folded, i);
    if (is_alphanumeric(d.code_point)) key.append(folded, i, d.length);
    i += d.length;
  }
  return key;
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
  return term_occurrences(term, search, true);
}

struct TermSearch::Folds {
  explicit Folds(std::string_view source) : text(source) {
    fold_with_offsets(text, &exact, &tolerant);
    folds_differ = exact.text != tolerant.text || exact.source_offset != tolerant.source_offset;
    exact_index.emplace(exact.text);
    if (folds_differ) tolerant_index.emplace(tolerant.text);
  }

  std::string_view text;
  FoldedText exact;
  FoldedText tolerant;
  bool folds_differ = true;
  std::optional<PairIndex> exact_index;
  std::optional<PairIndex> tolerant_index;
};

TermSearch::TermSearch(std::string_view text) : folds_(std::make_unique<const Folds>(text)) {}

TermSearch::~TermSearch() = default;
TermSearch::TermSearch(TermSearch&&) noexcept = default;
TermSearch& TermSearch::operator=(TermSearch&&) noexcept = default;

std::vector<ByteRange> TermSearch::occurrences(std::string_view term) const {
  const Folds& folds = *folds_;
  const auto search = [&](std::string_view needle, MatchMode mode) {
    if (mode == MatchMode::exact) {
      return search_folded(folds.text, folds.exact, needle, &*folds.exact_index);
    }
    return search_folded(folds.text, folds.tolerant, needle, &*folds.tolerant_index);
  };
  return term_occurrences(term, search, folds.folds_differ);
}

std::optional<std::string_view> surname_word(std::string_view name) {
  std::vector<std::string_view> candidates;
  for_each_word(name, [&](std::string_view word) {
    if (count_chars(word) >= 3) candidates.push_back(word);
  });
  if (candidates.size() < 2) return std::nullopt;
  for (const std::string_view word : candidates) {
    bool has_lower = false;
    for (std::size_t i = 0; i < word.size() && !has_lower;) {
      const DecodedChar d = decode_at(word, i);
      has_lower = is_lower(d.code_point);
      i += d.length;
    }
    if (!has_lower) return word;
  }
  return candidates.back();
}

}  // namespace zephane::text
