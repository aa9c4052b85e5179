#include "zephane/text/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "text/pattern_classes.h"
#include "text/start_table.h"
#include "zephane/text/unicode.h"

namespace zephane::text {

namespace {

// \C could end a match inside a character; offsets must stay on character boundaries.
constexpr std::uint32_t compile_options =
    PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C | PCRE2_USE_OFFSET_LIMIT;

// PCRE2 counts its match limit afresh at each start position, so a pattern whose every
// attempt walks far into the text can still take time quadratic in its length. A search
// therefore tries its start positions in windows of at most `start_window` places, one
// engine call each, and gives up once its time budget is spent; the engine limits bound the
// work of a single attempt. The budget is the searching thread's own processor time, so
// that other work on a busy machine never makes a search give up.
constexpr std::uint32_t match_limit = 2'000'000;
constexpr std::uint32_t depth_limit = 100'000;
constexpr std::uint32_t heap_limit_kib = 64 * 1024;
constexpr std::size_t jit_stack_start = 32 * 1024;
constexpr std::size_t jit_stack_max = 1024 * 1024;
constexpr std::size_t start_window = 256;
constexpr std::size_t window_cost = 16;  // places one engine call is worth, for the budget
constexpr std::chrono::seconds search_budget{3};
constexpr std::size_t index_size_limit = std::size_t{1} << 32;  // places fit 32 bits

// The processor time the calling thread has used.
std::chrono::nanoseconds thread_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Reading the thread's processor clock is a system call, some microseconds each, which
// thousands of searches a document made cost more than a pattern's own work on a page; the
// wall clock is read in user space. A thread's processor time grows no faster than the wall
// clock, so the last reading plus the wall time since bounds it: the processor clock is read
// again only once that reading is this old.
constexpr std::chrono::milliseconds thread_time_refresh{10};

// The calling thread's processor time, or at most `thread_time_refresh` more.
std::chrono::nanoseconds thread_time_at_most() {
  struct Reading {
    std::chrono::nanoseconds processor{};
    std::chrono::steady_clock::time_point wall{};
    bool taken = false;
  };
  thread_local Reading last;
  const std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  if (!last.taken || wall - last.wall >= thread_time_refresh) {
    last = {thread_time(), wall, true};
    return last.processor;
  }
  return last.processor + (wall - last.wall);
}

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;

// Per-thread scratch memory, so threads share a compiled pattern without a lock.
struct Scratch {
  std::unique_ptr<pcre2_jit_stack, JitStackFree> jit_stack;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data;
  std::uint32_t pairs = 0;
};

// The scratch of the calling thread with room for `pairs` offset pairs, or null when
// the engine cannot allocate it.
Scratch* thread_scratch(std::uint32_t pairs) {
  thread_local Scratch scratch;
  if (!scratch.context) {
    scratch.context.reset(pcre2_match_context_create(nullptr));
    if (!scratch.context) return nullptr;
    pcre2_set_match_limit(scratch.context.get(), match_limit);
    pcre2_set_depth_limit(scratch.context.get(), depth_limit);
    pcre2_set_heap_limit(scratch.context.get(), heap_limit_kib);
    // Without a stack of its own the JIT falls back to a small one on the machine stack.
    scratch.jit_stack.reset(pcre2_jit_stack_create(jit_stack_start, jit_stack_max, nullptr));
    if (scratch.jit_stack)
      pcre2_jit_stack_assign(scratch.context.get(), nullptr, scratch.jit_stack.get());
  }
  if (scratch.pairs < pairs) {
    scratch.data.reset(pcre2_match_data_create(pairs, nullptr));
    scratch.pairs = scratch.data ? pairs : 0;
    if (!scratch.data) return nullptr;
  }
  return &scratch;
}

PCRE2_SPTR code_units(std::string_view text) {
  // PCRE2 refuses a null subject even when it is empty.
  return reinterpret_cast<PCRE2_SPTR>(text.data() != nullptr ? text.data() : "");
}

std::string compile_fault(int code) {
  switch (code) {
    case PCRE2_ERROR_END_BACKSLASH:
      return "barre oblique inverse en fin de motif";
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
    case PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE:
      return "séquence d'échappement inconnue";
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
      return "bornes de répétition dans le désordre";
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
      return "borne de répétition trop grande";
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
      return "crochet fermant manquant";
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
      return "intervalle de caractères invalide";
    case PCRE2_ERROR_QUANTIFIER_INVALID:
      return "répétition sans rien à répéter";
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
      return "construction inconnue après « (? »";
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
      return "parenthèse fermante manquante";
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
      return "parenthèse fermante sans ouvrante";
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
      return "référence à un groupe inexistant";
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
    case PCRE2_ERROR_INTERNAL_CODE_OVERFLOW:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
      return "motif trop grand ou trop imbriqué";
    case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
      return "« \\C » n'est pas permis";
    default:
      break;
  }
  if (code >= PCRE2_ERROR_UTF8_ERR21 && code <= PCRE2_ERROR_UTF8_ERR1) {
    return "le motif n'est pas en UTF-8 valide";
  }
  return "syntaxe incorrecte (code " + std::to_string(code) + ")";
}

std::string search_fault(int code) {
  switch (code) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
    case PCRE2_ERROR_NOMEMORY:
      return std::string(regex_limit_message);
    case PCRE2_ERROR_BADUTFOFFSET:
      return "La recherche doit commencer au début d'un caractère.";
    default:
      break;
  }
  if (code >= PCRE2_ERROR_UTF8_ERR21 && code <= PCRE2_ERROR_UTF8_ERR1) {
    return "Le texte à analyser n'est pas en UTF-8 valide.";
  }
  return "Erreur du moteur d'expressions régulières (code " + std::to_string(code) + ").";
}

std::string_view slice(std::string_view subject, Span span) {
  if (span.start > span.end || span.end > subject.size()) return {};
  return subject.substr(span.start, span.end - span.start);
}

}  // namespace

namespace {

// Derived start places take about a millisecond to learn and spare part of every search
// after: a pattern learns them once its searches have gone over this many bytes of text
// (twenty pages or so), so that the patterns of a short document never pay for them. They
// never change what a search finds.
constexpr std::size_t bytes_before_deriving = 64 * 1024;

// The start table of a pattern, learnt by the first search that finds it worth it; the
// searches of other threads meanwhile go on without it.
class DerivedStarts {
 public:
  void ask_for(std::string expanded, StartCheck check) {
    expanded_ = std::move(expanded);
    check_ = check;
    asked_ = true;
  }

  // Whether searches may still learn the table.
  bool pending() const { return asked_ && state_.load(std::memory_order_acquire) != ready; }

  // The table for a search that has gone over `bytes` without it so far, or null while
  // there is none to use.
  const StartTable* for_search(std::size_t bytes) const {
    if (!asked_) return nullptr;
    if (state_.load(std::memory_order_acquire) == ready) return table_.get();
    if (searched_.load(std::memory_order_relaxed) + bytes < bytes_before_deriving) return nullptr;
    return learnt();
  }

  // Bytes a search went over without the table.
  void add_searched(std::size_t bytes) const {
    searched_.fetch_add(bytes, std::memory_order_relaxed);
  }

  // The table now, learnt if need be (null while another thread learns it).
  const StartTable* learnt() const {
    if (!asked_) return nullptr;
    int expected = none;
    if (state_.compare_exchange_strong(expected, learning, std::memory_order_acq_rel)) {
      table_ = StartTable::derive(expanded_, compile_options, check_);
      state_.store(ready, std::memory_order_release);
      return table_.get();
    }
    return expected == ready ? table_.get() : nullptr;
  }

 private:
  static constexpr int none = 0;
  static constexpr int learning = 1;
  static constexpr int ready = 2;

  std::string expanded_;
  StartCheck check_ = nullptr;
  bool asked_ = false;
  mutable std::atomic<std::size_t> searched_{0};
  mutable std::atomic<int> state_{none};
  mutable std::shared_ptr<const StartTable> table_;  // written once, before `ready`
};

struct Compiled {
  CodePtr code;
  std::uint32_t captures = 0;
  std::uint32_t max_lookbehind = 0;  // characters an attempt may read before its start
  bool jit = false;                  // machine code exists, so the fast entry applies
  StartFinder finder = nullptr;      // or the pattern's own finder
  DerivedStarts derived;             // derived places, when asked for
};

// A text that many searches share (SearchedText), on the thread that made it.
struct SharedText {
  std::string_view text;
  bool valid = false;
  std::optional<StartIndex> index;  // built on the first search that can use it
  SharedText* outer = nullptr;

  // Whether `subject` is the text or a slice of it cut on character boundaries.
  bool covers(std::string_view subject) const {
    if (!valid || subject.data() < text.data() ||
        subject.data() + subject.size() > text.data() + text.size()) {
      return false;
    }
    const auto offset = static_cast<std::size_t>(subject.data() - text.data());
    return is_boundary(text, offset) && is_boundary(text, offset + subject.size());
  }

  bool is_whole(std::string_view subject) const {
    return subject.data() == text.data() && subject.size() == text.size();
  }
};

thread_local SharedText* innermost_shared_text = nullptr;

SharedText* shared_text_covering(std::string_view subject) {
  for (SharedText* shared = innermost_shared_text; shared != nullptr; shared = shared->outer) {
    if (shared->covers(subject)) return shared;
  }
  return nullptr;
}

// One search call over one subject: the subject's encoding is checked once, before the
// first match, and the time budget covers every match the call makes.
class Search {
 public:
  Search(const Compiled& code, bool derived, std::string_view subject)
      : code_(code),
        table_(derived ? code.derived.for_search(0) : nullptr),
        finder_(derived ? code.finder : nullptr),
        subject_(subject),
        shared_(shared_text_covering(subject)),
        counting_(derived && table_ == nullptr && code.derived.pending()) {}
  ~Search() {
    if (counting_ && untabled_from_) code_.derived.add_searched(reached_ - *untabled_from_);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  Result<std::optional<RegexMatch>> next(std::size_t from) {
    if (from > subject_.size()) return std::nullopt;
    if (!checked_) {
      if (Result<void> encoding = check_encoding(from); !encoding) return fail(encoding.error());
      checked_ = true;
    }
    Scratch* scratch = thread_scratch(code_.captures + 1);
    if (scratch == nullptr) return fail(std::string(regex_limit_message));
    std::size_t position = from;
    for (;;) {
      if (budget_spent()) return fail(std::string(regex_limit_message));
      const std::optional<Span> window = window_from(position);
      if (!window) return std::nullopt;
      const std::size_t start = boundary_at_or_after(std::max(window->start, position));
      // Start places close together share a window however long it grows ("Jean Jean …"):
      // it is tried a piece at a time, so that the budget is read between the pieces.
      const std::size_t last = std::min({window->end, subject_.size(), start + start_window - 1});
      if (start <= last) {
        tried_ += last - start + 1;
        pcre2_set_offset_limit(scratch->context.get(), last);
        const int rc = match_at(start, *scratch);
        if (rc >= 0) return to_match(scratch->data.get(), rc);
        if (rc != PCRE2_ERROR_NOMATCH) return fail(search_fault(rc));
      }
      if (last >= subject_.size()) return std::nullopt;
      position = last + 1;
    }
  }

  // The match that begins at `at`, the engine trying no other place.
  Result<std::optional<RegexMatch>> only_at(std::size_t at) {
    if (at > subject_.size()) return std::nullopt;
    if (Result<void> encoding = check_encoding(at); !encoding) return fail(encoding.error());
    Scratch* scratch = thread_scratch(code_.captures + 1);
    if (scratch == nullptr) return fail(std::string(regex_limit_message));
    pcre2_set_offset_limit(scratch->context.get(), at);
    // Anchored, which the JIT does not take: the interpreter runs it. Held to the one place
    // by the offset limit alone, the JIT still looked through the rest of the subject at
    // each call, and a call at each of many places of a long text took time quadratic in
    // its length.
    const int rc = pcre2_match(code_.code.get(), code_units(subject_), subject_.size(), at,
                               PCRE2_NO_UTF_CHECK | PCRE2_ANCHORED, scratch->data.get(),
                               scratch->context.get());
    if (rc >= 0) return to_match(scratch->data.get(), rc);
    if (rc != PCRE2_ERROR_NOMATCH) return fail(search_fault(rc));
    return std::nullopt;
  }

 private:
  // The engine's own check, made once: the start on a character boundary, and valid UTF-8
  // from as far back as an attempt may look to the end of the subject.
  Result<void> check_encoding(std::size_t from) const {
    if (from > 0 && !is_boundary(subject_, from)) {
      return fail(search_fault(PCRE2_ERROR_BADUTFOFFSET));
    }
    if (shared_ != nullptr) return {};
    std::size_t checked_from = from;
    for (std::uint32_t i = 0; i < code_.max_lookbehind && checked_from > 0; ++i) {
      checked_from = previous_lead_byte(checked_from);
    }
    if (!is_valid_utf8(subject_.substr(checked_from))) {
      return fail(search_fault(PCRE2_ERROR_UTF8_ERR1));
    }
    return {};
  }

  // The engine steps back over continuation bytes without decoding them.
  std::size_t previous_lead_byte(std::size_t offset) const {
    --offset;
    while (offset > 0 && (static_cast<unsigned char>(subject_[offset]) & 0xC0) == 0x80) --offset;
    return offset;
  }

  // The clock is read once the windows tried since the last reading hold a full window's
  // worth of places (derived windows are small and many); the budget runs from the first
  // reading, so the many searches of a few places never read it. Its bound may start the
  // budget a little late, never early; the budget is spent by the exact reading only.
  bool budget_spent() {
    tried_ += window_cost;
    if (tried_ < start_window) return false;
    tried_ = 0;
    const std::chrono::nanoseconds now = thread_time_at_most();
    if (!deadline_) deadline_ = now + search_budget;
    return now > *deadline_ && thread_time() > *deadline_;
  }

  std::optional<Span> window_from(std::size_t position) {
    if (finder_ != nullptr) return finder_(subject_, position);
    if (table_ == nullptr && !learn_table_if_worth_it(position)) {
      return Span{position, std::min(position + start_window, subject_.size())};
    }
    const StartIndex* index = shared_index();
    if (index == nullptr) return table_->window(subject_, position, start_window);
    // Positions only grow during a search, so the windows are walked once, a segment of the
    // text after another.
    const std::size_t last_segment = index->segment_count() - 1;
    if (segment_starts_ == nullptr) {
      segment_ = std::min(position / StartIndex::segment_size, last_segment);
    }
    for (;;) {
      // Another search of the same table may have moved its kept windows to another segment;
      // those of a segment are always the same.
      if (segment_starts_ == nullptr || segment_starts_->segment != segment_) {
        segment_starts_ = &index->starts_of(*table_, segment_);
      }
      const StartTable::Starts& windows = segment_starts_->windows;
      while (next_window_ < windows.size() && windows[next_window_].end < position) ++next_window_;
      if (next_window_ < windows.size()) return windows[next_window_];
      if (segment_ == last_segment) return std::nullopt;
      segment_ =
          std::max(segment_ + 1, std::min(position / StartIndex::segment_size, last_segment));
      next_window_ = 0;
    }
  }

  // Counts the bytes a search goes over without the start table its pattern may learn, and
  // takes the table up as soon as the pattern's searches have gone over enough of them:
  // even in the middle of one long search.
  bool learn_table_if_worth_it(std::size_t position) {
    if (!counting_) return false;
    if (!untabled_from_) untabled_from_ = position;
    reached_ = std::max(reached_, position);
    constexpr std::size_t windows_between_looks = 16;
    if (++untabled_windows_ % windows_between_looks != 0) return false;
    table_ = code_.derived.for_search(reached_ - *untabled_from_);
    if (table_ == nullptr) return false;
    counting_ = false;
    return true;
  }

  // The shared text's index, when this search is of the whole of one.
  const StartIndex* shared_index() const {
    if (shared_ == nullptr || !shared_->is_whole(subject_) || subject_.size() >= index_size_limit) {
      return nullptr;
    }
    if (!shared_->index) shared_->index.emplace(shared_->text);
    return &*shared_->index;
  }

  std::size_t boundary_at_or_after(std::size_t offset) const {
    while (offset < subject_.size() && !is_boundary(subject_, offset)) ++offset;
    return offset;
  }

  int match_at(std::size_t start, Scratch& scratch) const {
    const auto match = code_.jit ? pcre2_jit_match : pcre2_match;
    return match(code_.code.get(), code_units(subject_), subject_.size(), start, PCRE2_NO_UTF_CHECK,
                 scratch.data.get(), scratch.context.get());
  }

  RegexMatch to_match(pcre2_match_data* data, int rc) const {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    RegexMatch match;
    match.whole = {ovector[0], ovector[1]};
    match.groups.reserve(code_.captures);
    for (std::uint32_t i = 1; i <= code_.captures; ++i) {
      const bool set = static_cast<int>(i) < rc && ovector[2 * i] != PCRE2_UNSET;
      match.groups.push_back(set ? std::optional<Span>(Span{ovector[2 * i], ovector[2 * i + 1]})
                                 : std::nullopt);
    }
    return match;
  }

  const Compiled& code_;
  const StartTable* table_;
  StartFinder finder_;
  std::string_view subject_;
  SharedText* shared_;
  const StartIndex::SegmentStarts* segment_starts_ = nullptr;
  std::size_t segment_ = 0;
  std::size_t next_window_ = 0;
  std::optional<std::chrono::nanoseconds> deadline_;
  std::size_t tried_ = 0;
  bool checked_ = false;
  bool counting_;                             // bytes gone over without a table it may learn
  std::optional<std::size_t> untabled_from_;  // where the counting began
  std::size_t reached_ = 0;                   // how far it went
  std::size_t untabled_windows_ = 0;
};

}  // namespace

// A program's own pattern is compiled on its first use, so that a document whose text never
// reaches a pattern's search (no "@", no run of dotted digits) never pays for compiling it.
struct Regex::Code {
  Code() = default;
  Code(std::string_view source, StartPlaces start_places, StartCheck start_check,
       StartFinder start_finder)
      : pattern(source),
        places(start_places),
        check(start_check),
        finder(start_finder),
        deferred(true) {}

  std::string pattern;  // kept until then
  StartPlaces places = StartPlaces::every;
  StartCheck check = nullptr;
  StartFinder finder = nullptr;
  bool deferred = false;
  mutable std::once_flag once;
  mutable Compiled compiled;

  const Compiled& ready() const;
};

std::optional<std::string_view> RegexMatch::group(std::string_view subject, std::size_t n) const {
  if (n == 0 || n > groups.size() || !groups[n - 1]) return std::nullopt;
  return slice(subject, *groups[n - 1]);
}

std::string_view RegexMatch::text(std::string_view subject) const { return slice(subject, whole); }

Regex::Regex(std::shared_ptr<const Code> code, bool derived)
    : code_(std::move(code)), derived_(derived) {}

Regex Regex::every_place() const { return Regex(code_, false); }

Result<Regex> Regex::compile(std::string_view pattern, StartPlaces places) {
  return compile_checked(pattern, places, nullptr, nullptr);
}

namespace {

Result<void> compile_into(Compiled& compiled, std::string_view pattern, StartPlaces places,
                          StartCheck check, StartFinder finder) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  const std::string expanded = expand_unicode_classes(pattern);
  CodePtr code(pcre2_compile(code_units(expanded), expanded.size(), compile_options, &error,
                             &error_offset, nullptr));
  if (!code) {
    // The fault and its position as the caller wrote the pattern.
    code.reset(pcre2_compile(code_units(pattern), pattern.size(), compile_options, &error,
                             &error_offset, nullptr));
  }
  if (!code) {
    const std::size_t position =
        count_chars(pattern.substr(0, std::min(error_offset, pattern.size()))) + 1;
    return fail("Expression régulière invalide au caractère " + std::to_string(position) + " : " +
                compile_fault(error) + ".");
  }
  // Where the JIT is unavailable (no support, executable memory refused) the
  // interpreter runs the same pattern under the same limits.
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &compiled.captures);
  pcre2_pattern_info(code.get(), PCRE2_INFO_MAXLOOKBEHIND, &compiled.max_lookbehind);
  std::size_t jit_size = 0;
  compiled.jit = pcre2_pattern_info(code.get(), PCRE2_INFO_JITSIZE, &jit_size) == 0 && jit_size > 0;
  compiled.code = std::move(code);
  if (places == StartPlaces::derived) compiled.derived.ask_for(expanded, check);
  compiled.finder = finder;
  return {};
}

}  // namespace

const Compiled& Regex::Code::ready() const {
  if (!deferred) return compiled;
  std::call_once(once, [this] {
    const Result<void> done = compile_into(compiled, pattern, places, check, finder);
    // A compile failure of the program's own patterns is a programming error.
    if (!done) {
      std::fprintf(stderr, "Motif interne invalide « %s » : %s\n", pattern.c_str(),
                   done.error().c_str());
      std::abort();
    }
  });
  return compiled;
}

Result<Regex> Regex::compile_checked(std::string_view pattern, StartPlaces places, StartCheck check,
                                     StartFinder finder) {
  auto shared = std::make_shared<Code>();
  if (Result<void> done = compile_into(shared->compiled, pattern, places, check, finder); !done) {
    return fail(std::move(done.error()));
  }
  return Regex(std::move(shared), true);
}

Regex Regex::compile_fixed(std::string_view pattern, StartPlaces places, StartCheck check) {
  return Regex(std::make_shared<Code>(pattern, places, check, nullptr), true);
}

Regex Regex::compile_fixed(std::string_view pattern, StartFinder finder) {
  return Regex(std::make_shared<Code>(pattern, StartPlaces::every, nullptr, finder), true);
}

std::size_t Regex::capture_count() const { return code_->ready().captures; }

void Regex::prepare() const { code_->ready(); }

void Regex::learn_start_places() const {
  if (derived_) code_->ready().derived.learnt();
}

bool Regex::may_begin_at(std::string_view subject, std::size_t at) const {
  if (!derived_) return true;
  const StartTable* table = code_->ready().derived.learnt();
  return table == nullptr || table->may_start_here(subject, at);
}

Result<std::optional<RegexMatch>> Regex::find(std::string_view subject, std::size_t from) const {
  Search search(code_->ready(), derived_, subject);
  return search.next(from);
}

Result<std::optional<RegexMatch>> Regex::match_at(std::string_view subject, std::size_t at) const {
  // Neither derived places nor a finder: the one place is given.
  Search search(code_->ready(), false, subject);
  return search.only_at(at);
}

std::bitset<256> Regex::first_bytes() const {
  std::bitset<256> bytes;
  const pcre2_code* code = code_->ready().code.get();
  std::uint32_t type = 0;
  const std::uint8_t* bitmap = nullptr;
  if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type) != 0) return bytes.set();
  if (type == 1) {
    std::uint32_t unit = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit);
    bytes.set(unit & 0xFF);
    // The engine does not say whether the unit is caseless: its other ASCII case may begin
    // a match as well.
    const std::uint32_t lower = unit | 0x20u;
    if (lower >= 'a' && lower <= 'z') bytes.set(unit ^ 0x20u);
    return bytes;
  }
  if (type != 0 || pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &bitmap) != 0 ||
      bitmap == nullptr) {
    return bytes.set();
  }
  for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
    if ((bitmap[byte / 8] >> (byte % 8)) & 1u) bytes.set(byte);
  }
  return bytes;
}

Result<std::vector<RegexMatch>> Regex::find_all(std::string_view subject) const {
  Search search(code_->ready(), derived_, subject);
  std::vector<RegexMatch> matches;
  std::size_t from = 0;
  while (from <= subject.size()) {
    Result<std::optional<RegexMatch>> found = search.next(from);
    if (!found) return fail(std::move(found.error()));
    if (!found->has_value()) break;
    const Span whole = (*found)->whole;
    matches.push_back(std::move(**found));
    if (whole.end > whole.start) {
      from = whole.end;
    } else if (whole.end < subject.size()) {
      from = next_boundary(subject, whole.end);
    } else {
      break;
    }
  }
  return matches;
}

Result<bool> Regex::search(std::string_view subject) const {
  Result<std::optional<RegexMatch>> found = find(subject);
  if (!found) return fail(std::move(found.error()));
  return found->has_value();
}

Result<std::vector<std::string_view>> Regex::split(std::string_view subject) const {
  Result<std::vector<RegexMatch>> matches = find_all(subject);
  if (!matches) return fail(std::move(matches.error()));
  std::vector<std::string_view> pieces;
  pieces.reserve(matches->size() + 1);
  std::size_t piece_start = 0;
  for (const RegexMatch& match : *matches) {
    pieces.push_back(subject.substr(piece_start, match.whole.start - piece_start));
    piece_start = match.whole.end;
  }
  pieces.push_back(subject.substr(piece_start));
  return pieces;
}

struct SearchedText::Members : SharedText {};

SearchedText::SearchedText(std::string_view text) {
  // Within one of the very same text, that one serves: its places are sorted once.
  if (innermost_shared_text != nullptr && innermost_shared_text->is_whole(text)) return;
  members_ = std::make_unique<Members>();
  members_->text = text;
  members_->valid = is_valid_utf8(text);
  members_->outer = innermost_shared_text;
  innermost_shared_text = members_.get();
}

SearchedText::~SearchedText() {
  if (members_) innermost_shared_text = members_->outer;
}

std::string escape_regex(std::string_view literal) {
  std::string out;
  out.reserve(literal.size() * 2);
  for (const char c : literal) {
    const auto byte = static_cast<unsigned char>(c);
    const bool word = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                      (byte >= 'a' && byte <= 'z') || byte == '_' || byte >= 0x80;
    // A backslash before any other ASCII character makes it stand for itself.
    if (!word) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace zephane::text
