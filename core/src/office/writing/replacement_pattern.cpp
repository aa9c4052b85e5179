#include "office/writing/replacement_pattern.h"

#include <algorithm>
#include <optional>

#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

// The engine caps a compiled pattern near 64K code units; a piece of this many pattern
// bytes stays well below that, case-insensitive letters included.
constexpr std::size_t chunk_budget = 16000;

constexpr std::string_view too_long_message =
    "Un texte à remplacer est trop long pour être recherché dans tout le document.";

Result<text::Regex> compile_alternation(std::span<const std::string> alternatives) {
  std::string pattern = "(?i)";
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    if (i > 0) pattern += '|';
    pattern += alternatives[i];
  }
  return text::Regex::compile(pattern);
}

// Compiles consecutive alternatives into pieces; a piece the engine refuses is halved.
Result<void> compile_chunks(std::span<const std::string> alternatives,
                            std::vector<text::Regex>& chunks) {
  if (alternatives.empty()) return {};
  Result<text::Regex> compiled = compile_alternation(alternatives);
  if (compiled) {
    chunks.push_back(std::move(*compiled));
    return {};
  }
  if (alternatives.size() == 1) return fail(std::string(too_long_message));
  const std::size_t half = alternatives.size() / 2;
  if (auto first = compile_chunks(alternatives.first(half), chunks); !first) return first;
  return compile_chunks(alternatives.subspan(half), chunks);
}

// Searches look at windows of the text, so that each call checks the encoding of a
// bounded slice rather than of the whole rest of the text.
constexpr std::size_t search_window = 4096;

std::size_t boundary_at_or_after(std::string_view text, std::size_t offset) {
  while (offset < text.size() && !text::is_boundary(text, offset)) ++offset;
  return offset;
}

// The first match of `regex` starting at `from` or later. A match starting inside a
// window is at most `longest_match` bytes long, so it lies whole in the slice searched.
Result<std::optional<text::Span>> first_match(const text::Regex& regex, std::string_view subject,
                                              std::size_t from, std::size_t longest_match) {
  std::size_t start = from;
  for (;;) {
    const std::size_t trusted_end =
        boundary_at_or_after(subject, std::min(subject.size(), start + search_window));
    const std::size_t slice_end =
        boundary_at_or_after(subject, std::min(subject.size(), trusted_end + longest_match));
    Result<std::optional<text::RegexMatch>> match =
        regex.find(subject.substr(start, slice_end - start));
    if (!match) return fail(std::move(match.error()));
    if (*match && (start + (*match)->whole.start < trusted_end || slice_end == subject.size())) {
      return text::Span{start + (*match)->whole.start, start + (*match)->whole.end};
    }
    if (trusted_end >= subject.size()) return std::nullopt;
    start = trusted_end;
  }
}

// The next match of one piece, found once and kept while it lies ahead of the search.
struct ChunkCursor {
  const text::Regex* regex = nullptr;
  std::optional<text::Span> next;
  bool exhausted = false;
};

}  // namespace

void sort_longest_first(std::vector<ReplacementPair>& pairs) {
  std::vector<std::pair<std::size_t, ReplacementPair>> keyed;
  keyed.reserve(pairs.size());
  for (ReplacementPair& pair : pairs) {
    const std::size_t length = text::count_chars(pair.find);
    keyed.emplace_back(length, std::move(pair));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = std::move(keyed[i].second);
}

Result<ReplacementPattern> build_replacement_pattern(std::span<const ReplacementPair> pairs) {
  std::vector<ReplacementPair> kept;
  for (const ReplacementPair& pair : pairs) {
    if (text::count_chars(text::trim_white_space(pair.find)) >= 2) kept.push_back(pair);
  }
  sort_longest_first(kept);

  ReplacementPattern pattern;
  std::vector<std::string> alternatives;
  for (const ReplacementPair& pair : kept) {
    const std::string_view trimmed = text::trim_white_space(pair.find);
    if (!pattern.map_.emplace(text::to_lower_full(trimmed), pair.replacement).second) continue;
    alternatives.push_back(text::escape_regex(trimmed));
    // A character matched without regard to case takes at most 4 bytes.
    pattern.longest_match_ = std::max(pattern.longest_match_, 4 * text::count_chars(trimmed));
  }

  std::size_t begin = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    if (i > begin && bytes + alternatives[i].size() > chunk_budget) {
      auto done =
          compile_chunks(std::span(alternatives).subspan(begin, i - begin), pattern.chunks_);
      if (!done) return fail(std::move(done.error()));
      begin = i;
      bytes = 0;
    }
    bytes += alternatives[i].size() + 1;
  }
  auto done = compile_chunks(std::span(alternatives).subspan(begin), pattern.chunks_);
  if (!done) return fail(std::move(done.error()));
  return pattern;
}

// Each piece holds later alternatives than the one before it, so among matches that start
// at the same place the earliest piece's is the one a single alternation would give.
Result<std::vector<text::Span>> ReplacementPattern::matches(std::string_view subject) const {
  std::vector<ChunkCursor> cursors;
  cursors.reserve(chunks_.size());
  for (const text::Regex& regex : chunks_)
    cursors.push_back(ChunkCursor{.regex = &regex, .next = std::nullopt, .exhausted = false});

  std::vector<text::Span> found;
  std::size_t from = 0;
  while (from <= subject.size()) {
    const ChunkCursor* best = nullptr;
    for (ChunkCursor& cursor : cursors) {
      if (cursor.exhausted) continue;
      if (!cursor.next || cursor.next->start < from) {
        Result<std::optional<text::Span>> match =
            first_match(*cursor.regex, subject, from, longest_match_);
        if (!match) return fail(std::move(match.error()));
        cursor.next = *match;
        if (!cursor.next) {
          cursor.exhausted = true;
          continue;
        }
      }
      if (best == nullptr || cursor.next->start < best->next->start) best = &cursor;
    }
    if (best == nullptr) break;
    found.push_back(*best->next);
    from = best->next->end;
  }
  return found;
}

}  // namespace zephane::office
