#pragma once

// The places of a text where a pattern's match can begin, learnt from the engine itself, and
// the index of a text that lets many patterns share one pass over it.
//
// A search tries every position of its subject, and for most patterns nearly every attempt
// fails on its first two or three characters. The table records, for each kind of character
// before the start (a word character or not, or none at the start of the subject) and each
// first one to three characters (the second may be an accented letter of U+00C0 to U+00FF),
// whether the engine can match, or partly match, from there: it asks the engine with partial
// matching on those few characters, so the answer is exact for the pattern as compiled. A
// place the table rules out cannot begin a match; the others are left to the engine.

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "zephane/text/regex.h"

namespace zephane::text {

class StartIndex;

// A set of the buckets of an index (a context and a first byte each), as bits.
using BucketSet = std::array<std::uint64_t, 3 * 256 / 64>;

class StartTable {
 public:
  // Windows of places where a match may begin, `start` to `end` inclusive, in text order:
  // places close together share a window, and so one engine call.
  using Starts = std::vector<Span>;

  // The table of `expanded` (a pattern after expand_unicode_classes) compiled with
  // `options`, narrowed by `check` when given, or null when the pattern reads before its
  // start more than a word boundary does (a look-behind) or the engine refuses it.
  static std::shared_ptr<const StartTable> derive(std::string_view expanded, std::uint32_t options,
                                                  StartCheck check);

  // The first window of places at or after `from` where a match may begin (no match begins
  // between `from` and its start), `longest` places long at most, or none.
  std::optional<Span> window(std::string_view subject, std::size_t from, std::size_t longest) const;

  // The windows of one segment of the index's text (the places of the segment, with the end
  // of the text in the last one), made into `windows`; `marked` is scratch space.
  void starts_in(const StartIndex& index, std::size_t segment, std::vector<std::uint32_t>& marked,
                 Starts& windows) const;

  // Whether a match may begin at `at`, from 0 to the size of the subject included.
  bool may_start_here(std::string_view subject, std::size_t at) const;

  // The characters the table knows as first characters (any other may begin a match): the
  // Latin letters and the general punctuation block hold nearly every character of a French
  // text.
  static constexpr char32_t latin_end = 0x250;
  static constexpr char32_t punctuation_start = 0x2000;
  static constexpr char32_t punctuation_end = 0x2070;
  static constexpr std::size_t known_count = latin_end + (punctuation_end - punctuation_start);

 private:
  // Contexts of a start, as bits: after a character that is not a word character, and after
  // one. A character before the start that the table does not know allows both.
  static constexpr std::uint8_t after_other = 1;
  static constexpr std::uint8_t after_word = 2;
  static constexpr unsigned context_width = 2;
  static constexpr std::uint16_t context_bits = (1u << context_width) - 1;

  // One entry of `pairs_`, read in the loops over every place of a text: the contexts
  // allowing the pair in its low bits, and above them the place in `thirds_` plus one of the
  // ASCII third characters allowed after it (0: not learnt).
  using PairEntry = std::uint16_t;
  static constexpr std::uint16_t pair_contexts(PairEntry pair) { return pair & context_bits; }
  static constexpr std::size_t pair_thirds(PairEntry pair) { return pair >> context_width; }
  static constexpr PairEntry with_thirds(PairEntry pair, std::size_t thirds) {
    return static_cast<PairEntry>(pair_contexts(pair) | (thirds << context_width));
  }
  // Thirds are learnt only while the pairs with an ASCII second character are this few,
  // which keeps the learning to a few milliseconds for any pattern, and then for those and
  // for every pair with an accented second character; never for a pattern with a start
  // check of its own, which reads on from the pair itself, more cheaply than the learning.
  static constexpr std::size_t third_pairs_limit = 400;
  static constexpr std::size_t max_thirds = third_pairs_limit + 128 * 64;
  static_assert(max_thirds < (std::size_t{1} << (16 - context_width)), "thirds fit a pair entry");

  struct Thirds {
    std::array<std::bitset<128>, 2> by_context;
  };

  // The first place at or after `at` (not the start of the subject) where a match may begin,
  // or `size`.
  std::size_t next_start(const unsigned char* bytes, std::size_t size, std::size_t at) const;
  // The table's answer for a place inside the subject.
  bool may_start_at(const unsigned char* bytes, std::size_t size, std::size_t at) const;
  // The contexts among `contexts` in which the characters at `at` may begin a match.
  std::uint16_t allowed_at(const unsigned char* bytes, std::size_t size, std::size_t at,
                           std::uint16_t contexts) const;
  // What the table says of a first ASCII character alone, and its row of pairs.
  struct AsciiFirst {
    PairEntry alone;  // with no thirds
    const PairEntry* pair_row;
  };
  AsciiFirst ascii_first(unsigned char first) const {
    return {first_[first], pairs_.data() + first * pair_row_size};
  }
  // allowed_at for a place whose first character is ASCII, `first` being what the table
  // says of it.
  std::uint16_t ascii_allowed(const AsciiFirst& first, const unsigned char* bytes, std::size_t size,
                              std::size_t at, std::uint16_t contexts) const;
  // The contexts among `allowed` in which `thirds` allow the ASCII character `third`.
  static std::uint16_t third_contexts(const Thirds& thirds, std::uint16_t allowed, unsigned third);
  // The contexts that the character before `at` (not the start) allows.
  std::uint16_t contexts_before(const unsigned char* bytes, std::size_t size, std::size_t at) const;

  std::array<bool, 256> lead_bytes_{};  // first bytes of the characters that may begin a match
  std::array<std::uint8_t, known_count> first_{};  // contexts allowing each first character
  // For a first ASCII character, one entry for each second character: ASCII, then U+00C0
  // to U+00FF (the accented letters of French).
  static constexpr std::size_t pair_row_size = 128 + 64;
  std::array<PairEntry, 128 * pair_row_size> pairs_{};
  std::array<bool, known_count> first_at_start_{};  // first characters of the subject
  bool empty_at_end_ = false;  // an empty match can begin at the end of the subject
  std::vector<Thirds> thirds_;
  const std::array<bool, known_count>* word_chars_ = nullptr;  // shared by every table
  // The buckets of an index that may hold a start.
  BucketSet buckets_{};
  StartCheck check_ = nullptr;
};

// The places of one valid UTF-8 text (under 4 GiB) sorted into buckets by their first byte
// and by the character before them: not a word character, a word character, or one the
// tables do not know. The start of the text is in no bucket. The text is cut in segments
// indexed one after another, so that the work on a segment's places stays within a piece
// of the text that the caches hold, whatever its length; a search asks for the windows of
// its table segment by segment as it goes. One thread only.
class StartIndex {
 public:
  static constexpr unsigned unknown_context = 2;
  static constexpr std::size_t segment_size = std::size_t{1} << 16;  // places fit 16 bits

  explicit StartIndex(std::string_view text);

  std::string_view text() const { return text_; }
  std::size_t segment_count() const { return segments_.size(); }
  // The buckets of a segment holding at least one place.
  const BucketSet& filled(std::size_t segment) const { return segments_[segment].filled; }
  // A bucket's places in a segment, as offsets from the segment's first place.
  std::span<const std::uint16_t> places(std::size_t segment, unsigned bucket) const {
    const Segment& s = segments_[segment];
    return std::span<const std::uint16_t>(places_).subspan(
        s.bucket_starts[bucket], s.bucket_starts[bucket + 1] - s.bucket_starts[bucket]);
  }

  // The windows of a table in a segment, kept until the same table's windows of another
  // segment are asked for.
  struct SegmentStarts {
    const StartTable* table = nullptr;
    std::size_t segment = 0;
    StartTable::Starts windows;
  };
  const SegmentStarts& starts_of(const StartTable& table, std::size_t segment) const;

  static constexpr unsigned bucket_of(unsigned context, unsigned char first_byte) {
    return context * 256 + first_byte;
  }

 private:
  struct Segment {
    std::array<std::uint32_t, 3 * 256 + 1> bucket_starts{};  // in `places_`
    BucketSet filled{};
  };
  std::string_view text_;
  std::vector<std::uint16_t> places_;
  std::vector<Segment> segments_;
  // A deque keeps each table's windows in place while more tables are asked for.
  mutable std::deque<SegmentStarts> starts_;
  mutable std::vector<std::uint32_t> marked_;
};

}  // namespace zephane::text
