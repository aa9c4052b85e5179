#include "zephane/text/folding.h"

#include <algorithm>

#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

constexpr char32_t right_single_quotation_mark = U'\u2019';
constexpr std::size_t tolerant_min_alphanumerics = 5;

// Appends the folded form of one character. Folding each character alone gives the
// same result as folding a whole text: NFD only reorders marks, and marks are dropped.
void append_folded(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    return;
  }
  for (const char32_t part : nfd_char(c)) {
    if (is_mark(part)) continue;
    const char32_t lower = simple_lower(part);
    append_utf8(out, lower == right_single_quotation_mark ? U'\'' : lower);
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
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_white_space(decode_at(text, i).code_point)) i = next_boundary(text, i);
    const std::size_t start = i;
    while (i < text.size() && !is_white_space(decode_at(text, i).code_point)) i = next_boundary(text, i);
    if (i > start) visit(text.substr(start, i - start));
  }
}

// A folded text and, for each of its bytes, the offset in the source of the character
// that produced it, plus one final entry: the length of the source.
struct FoldedText {
  std::string text;
  std::vector<std::size_t> source_offset;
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

FoldedText fold_with_offsets(std::string_view text, MatchMode mode) {
  FoldedText folded;
  folded.text.reserve(text.size());
  folded.source_offset.reserve(text.size() + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    const DecodedChar d = decode_at(text, i);
    if (!is_white_space(d.code_point)) {
      append_folded(folded.text, d.code_point);
      folded.source_offset.resize(folded.text.size(), i);
      i += d.length;
      continue;
    }
    const std::size_t run_start = i;
    bool has_line_feed = false;
    while (i < text.size()) {
      const DecodedChar w = decode_at(text, i);
      if (!is_white_space(w.code_point)) break;
      has_line_feed = has_line_feed || w.code_point == U'\n';
      i += w.length;
    }
    if (mode == MatchMode::tolerant && joins_across(text, run_start, i, has_line_feed)) continue;
    if (!folded.text.empty() && folded.text.back() == ' ') continue;
    folded.text.push_back(' ');
    folded.source_offset.push_back(run_start);
  }
  folded.source_offset.push_back(text.size());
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
std::vector<ByteRange> search_folded(std::string_view text, const FoldedText& folded,
                                     std::string_view needle) {
  std::vector<ByteRange> ranges;
  const std::string_view haystack = folded.text;
  const auto& map = folded.source_offset;

  std::size_t p = 0;
  while (p <= haystack.size()) {
    const std::size_t c = haystack.find(needle, p);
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
template <typename TolerantFold>
std::vector<ByteRange> term_occurrences(std::string_view text, const FoldedText& exact,
                                        TolerantFold tolerant, std::string_view term) {
  const std::string needle = term_needle(term);
  if (needle.empty()) return {};
  std::vector<ByteRange> ranges = search_folded(text, exact, needle);
  if (count_alphanumerics(needle) < tolerant_min_alphanumerics) return ranges;
  merge_tolerant(ranges, search_folded(text, tolerant(), needle));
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
  return term_occurrences(text, exact, [&] { return fold_with_offsets(text, MatchMode::tolerant); },
                          term);
}

struct TermSearch::Folds {
  std::string_view text;
  FoldedText exact;
  FoldedText tolerant;
};

TermSearch::TermSearch(std::string_view text)
    : folds_(std::make_unique<const Folds>(Folds{text, fold_with_offsets(text, MatchMode::exact),
                                                 fold_with_offsets(text, MatchMode::tolerant)})) {}

TermSearch::~TermSearch() = default;
TermSearch::TermSearch(TermSearch&&) noexcept = default;
TermSearch& TermSearch::operator=(TermSearch&&) noexcept = default;

std::vector<ByteRange> TermSearch::occurrences(std::string_view term) const {
  return term_occurrences(folds_->text, folds_->exact,
                          [&]() -> const FoldedText& { return folds_->tolerant; }, term);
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
