#include "zephane/detect/propagation.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "detect/finding_order.h"
#include "detect/hyphenated_surnames.h"
#include "detect/reasons.h"
#include "detect/shared_search.h"
#include "detect/surname.h"
#include "detect/word_lists.h"
#include "detect/words.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

bool is_propagation_source(const Finding& finding) {
  if (finding.reason.starts_with(derived_reason_prefix)) return false;
  switch (finding.category) {
    case Category::personne:
    case Category::lieu:
    case Category::societe:
    case Category::identifiant:
      return true;
    default:
      return false;
  }
}

// What propagation keeps of a source finding: its reason, never a derived one, is not needed.
struct Source {
  std::string text;
  std::string key;
  Category category;
};

bool is_ascii_digits(std::string_view word) {
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_cedex(std::string_view word) {
  constexpr std::string_view cedex = "cedex";
  if (word.size() != cedex.size()) return false;
  for (std::size_t i = 0; i < cedex.size(); ++i) {
    const char c = word[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != cedex[i]) return false;
  }
  return true;
}

// The city of a known place: "F-75001 Paris Cedex 08" gives "Paris".
std::string city_of_place(std::string_view place) {
  std::string_view rest = text::trim_white_space(place);
  while (rest.starts_with("F-")) rest.remove_prefix(2);
  while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
  rest = text::trim_white_space(rest);
  if (const std::size_t bracket = rest.find(" ("); bracket != std::string_view::npos) {
    rest = rest.substr(0, bracket);
  }
  std::vector<Word> words = split_at_white_space(rest);
  while (!words.empty() && (is_cedex(words.back().text) || is_ascii_digits(words.back().text))) {
    words.pop_back();
  }
  std::string city;
  for (const Word& word : words) {
    if (!city.empty()) city += ' ';
    city += word.text;
  }
  return city;
}

// `seed` mixed with the hash of `bytes`.
std::size_t hash_combined(std::size_t seed, std::string_view bytes) {
  return seed ^
         (std::hash<std::string_view>()(bytes) + 0x9e3779b97f4a7c15 + (seed << 6) + (seed >> 2));
}

// A known value as far as its variants go: findings that repeat one text under one key in
// one category give the same variants and searches, so each is worked out once. The hash
// leaves the key out: findings of one text nearly always share it, and equality compares it.
std::size_t source_hash(const Finding& finding) {
  return hash_combined(static_cast<std::size_t>(finding.category), finding.text);
}

bool same_source(const Source& a, const Finding& b) {
  return a.category == b.category && a.key == b.key && a.text == b.text;
}

// Entries kept by the caller in a list, found again by their hash: open addressing over
// one array of slots, lighter than a hash-table node for each of the many findings of a
// document.
class FlatIndex {
 public:
  // The position of the entry with `hash` that `same(position)` accepts; else `added` is
  // recorded under `hash` (the caller appends that entry) and none is given.
  template <typename Same>
  std::optional<std::size_t> find_or_add(std::size_t hash, std::size_t added, Same same) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    std::size_t slot = hash & (slots_.size() - 1);
    for (; slots_[slot].position != 0; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].hash == hash && same(slots_[slot].position - 1)) {
        return slots_[slot].position - 1;
      }
    }
    slots_[slot] = {hash, added + 1};
    ++size_;
    return std::nullopt;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::size_t position = 0;  // the entry's position plus one, 0 for a free slot
  };

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& taken : old) {
      if (taken.position == 0) continue;
      std::size_t slot = taken.hash & (slots_.size() - 1);
      while (slots_[slot].position != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = taken;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// The surname of a person name and the listed first names before it: slices of the name,
// which the known findings hold for the whole propagation.
struct PersonWords {
  std::optional<std::string_view> surname;
  std::vector<std::string_view> first_names;
};

PersonWords person_words(std::string_view name) {
  PersonWords words;
  words.surname = surname_word(name);
  bool surname_reached = false;
  for_each_word(name, [&](const Word& word) {
    if (surname_reached || (words.surname && word.text == *words.surname)) {
      surname_reached = true;
      return;
    }
    std::size_t piece_start = 0;
    while (piece_start <= word.text.size()) {
      std::size_t piece_end = word.text.find('-', piece_start);
      if (piece_end == std::string_view::npos) piece_end = word.text.size();
      const std::string_view piece = word.text.substr(piece_start, piece_end - piece_start);
      if (!piece.empty() && is_first_name_folded(piece)) words.first_names.push_back(piece);
      piece_start = piece_end + 1;
    }
  });
  return words;
}

// A known value to propagate and, for a person, the words of its name.
struct KnownValue {
  const Source* source;
  PersonWords person;
  std::vector<std::string> folded_first_names;
};

// The holders of a folded first name: the key of the first, and whether another key holds
// it too.
struct FirstNameHolders {
  std::string_view key;
  bool shared = false;
};

using FirstNameIndex = std::unordered_map<std::string, FirstNameHolders>;

// The known values of the sources, with the words of each person's name.
std::vector<KnownValue> known_values(const std::vector<Source>& sources) {
  std::vector<KnownValue> values;
  values.reserve(sources.size());
  for (const Source& source : sources) {
    KnownValue value{&source, {}, {}};
    if (source.category == Category::personne) {
      value.person = person_words(source.text);
      for (const std::string_view first_name : value.person.first_names) {
        value.folded_first_names.push_back(text::fold_text(first_name));
      }
    }
    values.push_back(std::move(value));
  }
  return values;
}

FirstNameIndex first_name_index(const std::vector<KnownValue>& values) {
  FirstNameIndex index;
  for (const KnownValue& value : values) {
    for (const std::string& folded : value.folded_first_names) {
      const auto [holders, added] = index.try_emplace(folded, FirstNameHolders{value.source->key});
      if (!added && holders->second.key != value.source->key) holders->second.shared = true;
    }
  }
  return index;
}

// The name with its words joined splits into the same words, so its surname and first
// names are those of the known text.
std::vector<std::string> person_variants(const KnownValue& known, const FirstNameIndex& index) {
  std::vector<std::string> variants;
  variants.reserve(2 + known.person.first_names.size());
  variants.push_back(join_words(known.source->text));
  if (known.person.surname) variants.emplace_back(*known.person.surname);
  for (std::size_t i = 0; i < known.person.first_names.size(); ++i) {
    const auto holders = index.find(known.folded_first_names[i]);
    if (holders != index.end() && !holders->second.shared) {
      variants.emplace_back(known.person.first_names[i]);
    }
  }
  return variants;
}

std::vector<std::string> company_variants(const Source& known) {
  std::vector<std::string> variants;
  const std::string name = join_words(known.text);
  variants.push_back(name);
  const std::string_view first_word = std::string_view(name).substr(0, name.find(' '));
  if (count_chars_if(first_word, text::is_letter) >= 6 &&
      !any_char_if(first_word, text::is_lower) && !is_stop_capitals(first_word)) {
    variants.emplace_back(first_word);
  }
  return variants;
}

std::vector<std::string> variants_of(const KnownValue& value, const FirstNameIndex& index) {
  const Source& known = *value.source;
  switch (known.category) {
    case Category::personne:
      return person_variants(value, index);
    case Category::lieu: {
      std::string city = city_of_place(known.text);
      if (text::count_chars(city) < 4) return {};
      return {std::move(city)};
    }
    case Category::societe:
      return company_variants(known);
    default:
      if (count_chars_if(known.text, text::is_alphanumeric) < 5) return {};
      return {known.text};
  }
}

bool starts_with_capital(std::string_view text, std::uint64_t at) {
  return text::is_upper(text::decode_at(text, at).code_point);
}

// The places the findings take, for tests of spans of at least one byte (an occurrence
// holds a token at least): such a span overlaps a finding when it shares a byte with it, or
// when an empty one stands strictly inside it. A bit for each byte a finding covers and for
// each place where an empty one stands: each test follows the span's length, not the number
// of findings, and reads the bits near the span rather than far apart in a long text.
class TakenPlaces {
 public:
  explicit TakenPlaces(std::uint64_t limit) : covered_(limit), points_(limit) {}

  // Findings may overlap one another.
  void add(std::uint64_t start, std::uint64_t end) {
    if (start == end) {
      points_.set(start, start + 1);
    } else {
      covered_.set(start, end);
    }
  }

  // Whether [start, end), start < end, overlaps a finding added.
  bool overlaps(std::uint64_t start, std::uint64_t end) const {
    return covered_.any(start, end) || points_.any(start + 1, end);
  }

 private:
  PlaceBits covered_;
  PlaceBits points_;
};

// The occurrence `range` of a known value, treated.
Finding occurrence(std::string_view text, const text::ByteRange& range, std::string reason,
                   std::string key, Category category) {
  Finding finding;
  finding.text = std::string(text.substr(range.start, range.end - range.start));
  finding.reason = std::move(reason);
  finding.key = std::move(key);
  finding.start = range.start;
  finding.end = range.end;
  finding.checked = true;
  finding.category = category;
  return finding;
}

// One variant of a known value, searched under the key of its source.
struct VariantSearch {
  std::size_t source;  // in the sources
  std::string variant;
  bool single_word;
};

}  // namespace

struct KnownValues::Sources {
  std::vector<Source> list;  // in the order first added
  FlatIndex seen;
};

KnownValues::KnownValues() : sources_(std::make_unique<Sources>()) {}
KnownValues::~KnownValues() = default;
KnownValues::KnownValues(KnownValues&&) noexcept = default;
KnownValues& KnownValues::operator=(KnownValues&&) noexcept = default;

void KnownValues::add(const std::vector<Finding>& findings) {
  Sources& sources = *sources_;
  for (const Finding& finding : findings) {
    if (!is_propagation_source(finding)) continue;
    const auto same = [&](std::size_t k) { return same_source(sources.list[k], finding); };
    if (sources.seen.find_or_add(source_hash(finding), sources.list.size(), same)) continue;
    sources.list.push_back({finding.text, finding.key, finding.category});
  }
}

// Every variant of every known value, in the order they claim occurrences: the variants
// holding a space first, then the single words, each in the values' order and then each
// value's. A full name thus claims its occurrence before another person's surname takes
// the surname out of it. A variant is searched only when no variant before it has the same
// needle and is as much a single word: that one finds the same occurrences and passes the
// same tests on them first, so the later one could add nothing (a city named in many
// places, a surname that several people share). Search number k is term k.
struct Propagation::Searches {
  std::vector<Source> sources;
  std::vector<VariantSearch> searches;
  text::FoldedTerms terms;
  HyphenatedSurnames hyphenated;  // looked for once every search has claimed its occurrences
};

Propagation::Propagation(KnownValues known) {
  auto made = std::make_unique<Searches>();
  if (known.sources_) made->sources = std::move(known.sources_->list);
  const std::vector<KnownValue> values = known_values(made->sources);
  const FirstNameIndex index = first_name_index(values);
  std::vector<std::string> needles;  // searched, each with its single-word mark
  FlatIndex searched;                // of the needles
  // Variants of one needle are all single words or none: each keeps the first of its own.
  // The single words wait for the others, each with its folded form.
  std::vector<VariantSearch> single_words;
  std::vector<std::string> single_words_folded;
  for (std::size_t v = 0; v < values.size(); ++v) {
    if (values[v].source->category == Category::personne && values[v].person.surname) {
      made->hyphenated.add(*values[v].person.surname, v);
    }
    for (std::string& variant : variants_of(values[v], index)) {
      // A character takes four bytes at most: only a short variant needs counting.
      if (variant.size() < 12 && text::count_chars(variant) < 3) continue;
      std::string folded = text::fold_text(variant);
      const bool single_word = variant.find(' ') == std::string::npos;
      std::string needle = text::term_needle(folded);
      needle += single_word ? '1' : '0';
      const auto same = [&](std::size_t k) { return needles[k] == needle; };
      if (searched.find_or_add(std::hash<std::string>()(needle), needles.size(), same)) continue;
      needles.push_back(std::move(needle));
      if (single_word) {
        single_words.push_back({v, std::move(variant), true});
        single_words_folded.push_back(std::move(folded));
      } else {
        made->terms.add(folded);
        made->searches.push_back({v, std::move(variant), false});
      }
    }
  }
  for (std::size_t k = 0; k < single_words.size(); ++k) {
    made->terms.add(single_words_folded[k]);
    made->searches.push_back(std::move(single_words[k]));
  }
  searches_ = std::move(made);
}

Propagation::~Propagation() = default;
Propagation::Propagation(Propagation&&) noexcept = default;
Propagation& Propagation::operator=(Propagation&&) noexcept = default;

void Propagation::propagate(std::string_view text, std::vector<Finding>& findings) const {
  propagate(text, findings, text::TermSearch(text));
}

void Propagation::propagate(std::string_view text, std::vector<Finding>& findings,
                            const text::TermSearch& search) const {
  append_occurrences(text, findings, search);
  sort_by_start(findings);
}

void Propagation::append_occurrences(std::string_view text, std::vector<Finding>& findings,
                                     const text::TermSearch& search) const {
  const Searches& all = *searches_;
  std::uint64_t limit = text.size();
  for (const Finding& finding : findings) limit = std::max(limit, finding.end);
  // The findings given, then those appended: an occurrence may overlap neither.
  TakenPlaces taken(limit);
  for (const Finding& finding : findings) taken.add(finding.start, finding.end);
  std::vector<Finding> added;

  const std::vector<text::TermRange> found = search.occurrences(all.terms);
  for (auto at = found.begin(); at != found.end();) {
    const VariantSearch& variant = all.searches[at->term];
    const Source& source = all.sources[variant.source];
    std::optional<std::string> reason;
    std::optional<std::string> key;
    for (const std::size_t term = at->term; at != found.end() && at->term == term; ++at) {
      const text::ByteRange& range = at->range;
      if (variant.single_word && !starts_with_capital(text, range.start)) continue;
      if (taken.overlaps(range.start, range.end)) continue;
      if (!reason) reason = derived_reason(source.category, source.text);
      if (!key) {
        key = source.category == Category::lieu ? std::string(category_prefix(Category::lieu)) +
                                                      ":" + text::match_key(variant.variant)
                                                : source.key;
      }
      added.push_back(occurrence(text, range, *reason, *key, source.category));
      taken.add(range.start, range.end);
    }
  }
  for (const HyphenatedForm& form : all.hyphenated.forms_in(text)) {
    if (taken.overlaps(form.start, form.end)) continue;
    const Source& source = all.sources[form.value];
    added.push_back(occurrence(text, {form.start, form.end},
                               derived_reason(source.category, source.text), source.key,
                               source.category));
    taken.add(form.start, form.end);
  }

  for (Finding& finding : added) findings.push_back(std::move(finding));
}

namespace {

std::string_view category_word(Category category) {
  switch (category) {
    case Category::personne:
      return "nom";
    case Category::lieu:
      return "lieu";
    case Category::societe:
      return "société";
    case Category::adresse:
      return "adresse";
    default:
      return "numéro";
  }
}

}  // namespace

std::string derived_reason(Category category, std::string_view value) {
  std::string reason(derived_reason_prefix);
  reason += category_word(category);
  reason += " que « ";
  reason += join_words(value);
  reason += " »";
  return reason;
}

std::vector<std::string> name_words(std::string_view name) {
  const std::vector<std::string_view> words = person_words(name).first_names;
  return {words.begin(), words.end()};
}

void propagate_detections(std::string_view text, std::vector<Finding>& findings,
                          const std::vector<Finding>& known) {
  KnownValues values;
  values.add(known);
  Propagation(std::move(values)).propagate(text, findings);
}

}  // namespace zephane::detect
