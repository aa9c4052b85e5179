#include "text/start_table.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>

#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

// Candidates closer than this share one engine call: the engine passes over the few places
// between them faster than a second call would start.
constexpr std::size_t merge_gap = 8;

// A character before the start standing for each context: not a word character, and one.
constexpr std::array<char, 2> context_chars{' ', 'a'};

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};

bool is_known(char32_t c) {
  return c < StartTable::latin_end ||
         (c >= StartTable::punctuation_start && c < StartTable::punctuation_end);
}

std::size_t known_index(char32_t c) {
  if (c < StartTable::latin_end) return c;
  return StartTable::latin_end + (c - StartTable::punctuation_start);
}

template <typename Visit>
void for_each_known(Visit visit) {
  for (char32_t c = 0; c < StartTable::latin_end; ++c) visit(c);
  for (char32_t c = StartTable::punctuation_start; c < StartTable::punctuation_end; ++c) visit(c);
}

// Asks the engine whether a match can begin at a place of a short probe: a complete or
// partial match anchored there.
class Prober {
 public:
  Prober(std::string_view expanded, std::uint32_t options) {
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    // No start optimisation may refuse a short subject that a longer one would match.
    code_.reset(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expanded.data()), expanded.size(),
                      options | PCRE2_ANCHORED | PCRE2_NO_START_OPTIMIZE | PCRE2_NO_AUTO_POSSESS,
                      &error, &error_offset, nullptr));
    if (!code_) return;
    jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_PARTIAL_HARD) == 0;
    data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
  }

  bool ready() const { return code_ && data_; }

  // Whether `probe[start, length)` matches whole, as at the very end of a text.
  bool may_match_complete(const char* probe, std::size_t length, std::size_t start) const {
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(probe), length, start, 0,
                               data_.get(), nullptr);
    return rc != PCRE2_ERROR_NOMATCH;
  }

  // Whether a match may begin after the first character of `probe[0, length)`.
  bool may_match(const char* probe, std::size_t length, std::size_t start = 1) const {
    const auto match = jit_ ? pcre2_jit_match : pcre2_match;
    const int rc = match(code_.get(), reinterpret_cast<PCRE2_SPTR>(probe), length, start,
                         PCRE2_PARTIAL_HARD, data_.get(), nullptr);
    // Any other answer (a limit, say) rules nothing out.
    return rc != PCRE2_ERROR_NOMATCH;
  }

 private:
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data_;
  bool jit_ = false;
};

// Which known characters are word characters for the engine's word boundaries, learnt once:
// a boundary stands between the character and a space when it is one.
const std::array<bool, StartTable::known_count>& known_word_chars() {
  static const std::array<bool, StartTable::known_count> words = [] {
    std::array<bool, StartTable::known_count> out{};
    const Prober boundary("\\b", PCRE2_UTF | PCRE2_UCP);
    for_each_known([&](char32_t c) {
      std::string probe;
      append_utf8(probe, c);
      probe += ' ';
      out[known_index(c)] =
          boundary.ready() && boundary.may_match(probe.data(), probe.size(), probe.size() - 1);
    });
    return out;
  }();
  return words;
}

bool reads_before_start(std::string_view expanded) {
  // A look-behind (or a named group, which is harmless but cannot be told apart cheaply).
  for (const std::string_view opening :
       {"(?<", "(*positive_lookbehind", "(*negative_lookbehind", "(*plb", "(*nlb"}) {
    if (expanded.find(opening) != std::string_view::npos) return true;
  }
  return false;
}

// Writes `c` (below U+10000) as UTF-8 at `out`; returns the bytes written. Made for each of
// the thousands of probes a table takes, without a string of its own.
std::size_t encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// The character of a valid text at `at` (`at` on a lead byte), U+FFFD when cut short.
char32_t decode_known_width(const unsigned char* bytes, std::size_t size, std::size_t at) {
  const unsigned char lead = bytes[at];
  if (lead < 0xE0) {
    if (at + 1 >= size) return 0xFFFD;
    return static_cast<char32_t>(((lead & 0x1Fu) << 6) | (bytes[at + 1] & 0x3Fu));
  }
  if (lead < 0xF0) {
    if (at + 2 >= size) return 0xFFFD;
    return static_cast<char32_t>(((lead & 0x0Fu) << 12) | ((bytes[at + 1] & 0x3Fu) << 6) |
                                 (bytes[at + 2] & 0x3Fu));
  }
  return 0x10000;  // beyond the known blocks
}

}  // namespace

std::shared_ptr<const StartTable> StartTable::derive(std::string_view expanded,
                                                     std::uint32_t options, StartCheck check) {
  if (reads_before_start(expanded)) return nullptr;
  const Prober prober(expanded, options);
  if (!prober.ready()) return nullptr;
  auto shared = std::make_shared<StartTable>();
  StartTable& table = *shared;
  table.word_chars_ = &known_word_chars();
  table.check_ = check;

  // The probes: the context character, then one to three characters (in the debug build
  // of the tests, plain arrays keep the thousands of probes cheap).
  char probe[8] = {};
  std::size_t pair_count = 0;
  for (unsigned context = 0; context < 2; ++context) {
    probe[0] = context_chars[context];
    const auto bit = static_cast<std::uint8_t>(1u << context);
    for_each_known([&](char32_t first) {
      const std::size_t length = 1 + encode_utf8(first, probe + 1);
      if (!prober.may_match(probe, length)) return;
      table.first_[known_index(first)] |= bit;
      if (first >= 0x80) return;
      PairEntry* pairs = table.pairs_.data() + first * pair_row_size;
      for (unsigned second = 0; second < 0x80; ++second) {
        probe[2] = static_cast<char>(second);
        if (!prober.may_match(probe, 3)) continue;
        if (pair_contexts(pairs[second]) == 0) ++pair_count;
        pairs[second] = static_cast<PairEntry>(pairs[second] | bit);
      }
      // The accented letters of French (U+00C0 to U+00FF) as second characters too.
      probe[2] = static_cast<char>(0xC3);
      for (unsigned second = 0x80; second < 0xC0; ++second) {
        probe[3] = static_cast<char>(second);
        if (prober.may_match(probe, 4)) pairs[0x80 + (second & 0x3F)] |= bit;
      }
    });
  }

  // At the start of the subject no character stands before; at its end only an empty
  // match can begin.
  for_each_known([&](char32_t first) {
    const std::size_t length = encode_utf8(first, probe);
    table.first_at_start_[known_index(first)] = prober.may_match(probe, length, 0);
  });
  for (const char before : context_chars) {
    probe[0] = before;
    table.empty_at_end_ = table.empty_at_end_ || prober.may_match_complete(probe, 1, 1);
  }
  table.empty_at_end_ = table.empty_at_end_ || prober.may_match_complete(probe, 0, 0);

  if (pair_count <= third_pairs_limit && check == nullptr) {
    for (unsigned index = 0; index < table.pairs_.size(); ++index) {
      const PairEntry pair = table.pairs_[index];
      if (pair_contexts(pair) == 0) continue;
      Thirds& thirds = table.thirds_.emplace_back();
      for (unsigned context = 0; context < 2; ++context) {
        if ((pair & (1u << context)) == 0) continue;
        probe[0] = context_chars[context];
        probe[1] = static_cast<char>(index / pair_row_size);
        std::size_t length = 2;
        const std::size_t second = index % pair_row_size;
        if (second < 0x80) {
          probe[length++] = static_cast<char>(second);
        } else {
          probe[length++] = static_cast<char>(0xC3);
          probe[length++] = static_cast<char>(0x80 + (second - 0x80));
        }
        bool allowed[128];
        for (unsigned third = 0; third < 0x80; ++third) {
          probe[length] = static_cast<char>(third);
          allowed[third] = prober.may_match(probe, length + 1);
        }
        for (unsigned third = 0; third < 0x80; ++third) {
          thirds.by_context[context][third] = allowed[third];
        }
      }
      table.pairs_[index] = with_thirds(pair, table.thirds_.size());
    }
  }

  // A first byte may begin a match when one of its characters may, or when it begins
  // characters the table does not know (from C9 on, and all of E2 beyond the punctuation).
  for (unsigned byte = 0; byte < 0x80; ++byte) table.lead_bytes_[byte] = table.first_[byte] != 0;
  for (unsigned byte = 0xC9; byte < 0x100; ++byte) table.lead_bytes_[byte] = true;
  for (char32_t c = 0x80; c < latin_end; ++c) {
    if (table.first_[known_index(c)] != 0) table.lead_bytes_[0xC0 | (c >> 6)] = true;
  }
  for (unsigned context = 0; context <= StartIndex::unknown_context; ++context) {
    const std::uint16_t contexts = context == StartIndex::unknown_context
                                       ? context_bits
                                       : static_cast<std::uint16_t>(1u << context);
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (!table.lead_bytes_[byte]) continue;
      if (byte < 0x80 && (table.first_[byte] & contexts) == 0) continue;
      const unsigned bucket = StartIndex::bucket_of(context, static_cast<unsigned char>(byte));
      table.buckets_[bucket / 64] |= std::uint64_t{1} << (bucket % 64);
    }
  }
  return shared;
}

std::optional<Span> StartTable::window(std::string_view subject, std::size_t from,
                                       std::size_t longest) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(subject.data());
  const std::size_t size = subject.size();
  std::size_t at = from;
  while (at <= size && !may_start_here(subject, at)) {
    at = at < size ? next_start(bytes, size, at + 1) : size + 1;
  }
  if (at > size) return std::nullopt;
  std::size_t last = at;
  const std::size_t window_end = at + longest - 1;
  for (std::size_t next = at + 1; next <= size && next <= last + merge_gap && next <= window_end;
       ++next) {
    if (may_start_here(subject, next)) last = next;
  }
  return Span{at, last};
}

bool StartTable::may_start_here(std::string_view subject, std::size_t at) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(subject.data());
  // The table learnt its answers after a character; the start of the subject is left to
  // the engine ("^" matches only there), and so is its end (an empty match, say).
  bool table_allows = false;
  if (at == subject.size()) {
    table_allows = empty_at_end_;
  } else if (at == 0) {
    const char32_t c = bytes[0] < 0x80 ? bytes[0] : decode_known_width(bytes, subject.size(), 0);
    table_allows = !is_known(c) || first_at_start_[known_index(c)];
  } else {
    table_allows = lead_bytes_[bytes[at]] && may_start_at(bytes, subject.size(), at);
  }
  return table_allows && (check_ == nullptr || check_(subject, at));
}

std::size_t StartTable::next_start(const unsigned char* bytes, std::size_t size,
                                   std::size_t at) const {
  for (;; ++at) {
    while (at + 4 <= size && !lead_bytes_[bytes[at]] && !lead_bytes_[bytes[at + 1]] &&
           !lead_bytes_[bytes[at + 2]] && !lead_bytes_[bytes[at + 3]]) {
      at += 4;
    }
    while (at < size && !lead_bytes_[bytes[at]]) ++at;
    if (at >= size || may_start_at(bytes, size, at)) return at;
  }
}

bool StartTable::may_start_at(const unsigned char* bytes, std::size_t size, std::size_t at) const {
  // The table alone rules out most places, before the character in front is looked at.
  const std::uint16_t allowed = allowed_at(bytes, size, at, context_bits);
  return allowed != 0 &&
         allowed_at(bytes, size, at, allowed & contexts_before(bytes, size, at)) != 0;
}

inline std::uint16_t StartTable::third_contexts(const Thirds& thirds, std::uint16_t allowed,
                                                unsigned third) {
  std::uint16_t third_allowed = 0;
  if ((allowed & after_other) != 0 && thirds.by_context[0][third]) third_allowed |= after_other;
  if ((allowed & after_word) != 0 && thirds.by_context[1][third]) third_allowed |= after_word;
  return third_allowed;
}

inline std::uint16_t StartTable::ascii_allowed(const AsciiFirst& first, const unsigned char* bytes,
                                               std::size_t size, std::size_t at,
                                               std::uint16_t contexts) const {
  const PairEntry* const pair_row = first.pair_row;
  PairEntry pair = first.alone;
  std::size_t third_at = size;  // where the third character stands
  if (at + 1 < size) {
    const unsigned char second = bytes[at + 1];
    if (second < 0x80) {
      pair = pair_row[second];
      third_at = at + 2;
    } else if (second == 0xC3 && at + 2 < size) {
      pair = pair_row[0x80 + (bytes[at + 2] & 0x3F)];
      third_at = at + 3;
    }
  }
  const std::uint16_t allowed = pair_contexts(pair) & contexts;
  const std::size_t thirds = third_at < size ? pair_thirds(pair) : 0;
  if (allowed == 0 || thirds == 0 || bytes[third_at] >= 0x80) return allowed;
  return third_contexts(thirds_[thirds - 1], allowed, bytes[third_at]);
}

std::uint16_t StartTable::allowed_at(const unsigned char* bytes, std::size_t size, std::size_t at,
                                     std::uint16_t contexts) const {
  if (bytes[at] < 0x80) return ascii_allowed(ascii_first(bytes[at]), bytes, size, at, contexts);
  const char32_t c = decode_known_width(bytes, size, at);
  if (!is_known(c)) return contexts;
  return first_[known_index(c)] & contexts;
}

std::uint16_t StartTable::contexts_before(const unsigned char* bytes, std::size_t size,
                                          std::size_t at) const {
  std::size_t before = at - 1;
  while (before > 0 && (bytes[before] & 0xC0) == 0x80) --before;
  const char32_t previous =
      bytes[before] < 0x80 ? bytes[before] : decode_known_width(bytes, size, before);
  if (!is_known(previous)) return context_bits;
  return (*word_chars_)[known_index(previous)] ? after_word : after_other;
}

void StartTable::starts_in(const StartIndex& index, std::size_t segment,
                           std::vector<std::uint32_t>& marked, Starts& windows) const {
  const std::string_view text = index.text();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t base = segment * StartIndex::segment_size;
  // The few places left, in bucket order, sorted at the end.
  marked.clear();
  const auto mark = [&](std::size_t at) { marked.push_back(static_cast<std::uint32_t>(at)); };
  const auto passes_check = [&](std::size_t at) { return check_ == nullptr || check_(text, at); };
  if (segment == 0 && may_start_here(text, 0)) mark(0);
  if (segment + 1 == index.segment_count() && may_start_here(text, size)) mark(size);
  // Only the buckets both allowed and filled: most of them are empty in a given text.
  const BucketSet& filled = index.filled(segment);
  for (std::size_t word = 0; word < buckets_.size(); ++word) {
    for (std::uint64_t bits = buckets_[word] & filled[word]; bits != 0; bits &= bits - 1) {
      const auto bucket = static_cast<unsigned>(word * 64 + std::countr_zero(bits));
      const unsigned context = bucket / 256;
      const std::uint16_t contexts = context == StartIndex::unknown_context
                                         ? context_bits
                                         : static_cast<std::uint16_t>(1u << context);
      const unsigned first = bucket % 256;
      // A bucket's places share their first byte: an ASCII one needs no decoding.
      if (first >= 0x80) {
        for (const std::uint16_t offset : index.places(segment, bucket)) {
          const std::size_t at = base + offset;
          if (allowed_at(bytes, size, at, contexts) != 0 && passes_check(at)) mark(at);
        }
      } else {
        const AsciiFirst ascii = ascii_first(static_cast<unsigned char>(first));
        for (const std::uint16_t offset : index.places(segment, bucket)) {
          const std::size_t at = base + offset;
          if (ascii_allowed(ascii, bytes, size, at, contexts) != 0 && passes_check(at)) mark(at);
        }
      }
    }
  }
  // The marked places, in windows of neighbours.
  std::sort(marked.begin(), marked.end());
  windows.clear();
  for (const std::uint32_t at : marked) {
    if (!windows.empty() && at <= windows.back().end + merge_gap) {
      windows.back().end = at;
    } else {
      windows.push_back({at, at});
    }
  }
}

StartIndex::StartIndex(std::string_view text) : text_(text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::array<bool, StartTable::known_count>& word_chars = known_word_chars();
  std::array<std::uint8_t, 128> ascii_context{};
  for (unsigned c = 0; c < 128; ++c) ascii_context[c] = word_chars[c] ? 1 : 0;

  // The bucket of each place of a segment, or none inside a character and at the start of
  // the text.
  constexpr std::uint16_t no_bucket = 0xFFFF;
  static_assert(bucket_of(unknown_context, 0xFF) < no_bucket, "a bucket fits beside none");
  const std::size_t segment_count =
      std::max<std::size_t>(1, (size + segment_size - 1) / segment_size);
  segments_.resize(segment_count);
  places_.resize(size);
  const auto bucket_at =
      std::make_unique_for_overwrite<std::uint16_t[]>(std::min(size, segment_size));
  unsigned context = 0;  // of the character before the next place
  std::size_t at = 0;
  std::uint32_t placed = 0;
  for (Segment& segment : segments_) {
    const std::size_t base = at - at % segment_size;
    const std::size_t end = std::min(size, base + segment_size);
    std::array<std::uint32_t, 3 * 256> counts{};
    // A character that began in the segment before leaves its last bytes at the start.
    for (std::size_t inside = base; inside < at; ++inside) bucket_at[inside - base] = no_bucket;
    while (at < end) {
      const unsigned char byte = bytes[at];
      std::uint16_t bucket = no_bucket;
      if (at > 0) {
        bucket = static_cast<std::uint16_t>(bucket_of(context, byte));
        ++counts[bucket];
      }
      bucket_at[at - base] = bucket;
      if (byte < 0x80) {
        context = ascii_context[byte];
        ++at;
        continue;
      }
      const char32_t c = decode_known_width(bytes, size, at);
      context = !is_known(c) ? unknown_context : word_chars[known_index(c)] ? 1 : 0;
      const std::size_t character_end = std::min(size, at + (byte < 0xE0   ? 2
                                                             : byte < 0xF0 ? 3
                                                                           : 4));
      for (++at; at < character_end; ++at) {
        if (at < end) bucket_at[at - base] = no_bucket;
      }
    }
    segment.bucket_starts[0] = placed;
    for (std::size_t bucket = 0; bucket < counts.size(); ++bucket) {
      segment.bucket_starts[bucket + 1] = segment.bucket_starts[bucket] + counts[bucket];
      if (counts[bucket] != 0) segment.filled[bucket / 64] |= std::uint64_t{1} << (bucket % 64);
    }
    placed = segment.bucket_starts.back();
    std::array<std::uint32_t, 3 * 256> filled{};
    for (std::size_t place = base; place < end; ++place) {
      const std::uint16_t bucket = bucket_at[place - base];
      if (bucket == no_bucket) continue;
      places_[segment.bucket_starts[bucket] + filled[bucket]++] =
          static_cast<std::uint16_t>(place - base);
    }
  }
  places_.resize(placed);
}

const StartIndex::SegmentStarts& StartIndex::starts_of(const StartTable& table,
                                                       std::size_t segment) const {
  // A few dozen tables at most: a look along them costs less than hashing.
  SegmentStarts* kept = nullptr;
  for (SegmentStarts& starts : starts_) {
    if (starts.table == &table) kept = &starts;
  }
  if (kept != nullptr && kept->segment == segment) return *kept;
  if (kept == nullptr) kept = &starts_.emplace_back(SegmentStarts{&table, segment, {}});
  kept->segment = segment;
  table.starts_in(*this, segment, marked_, kept->windows);
  return *kept;
}

}  // namespace zephane::text
