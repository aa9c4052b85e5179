#include "zephane/detect/propagation.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "detect/finding_order.h"
#include "detect/reasons.h"
#include "detect/shared_search.h"
#include "detect/words.h"
#include "zephane/detect/word_lists.h"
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

using FirstNameIndex = std::map<std::string, std::set<std::string>>;

// A known value as far as its variants go: findings that repeat one text under one key in
// one category give the same variants and searches, so each is worked out once.
using Source = std::tuple<Category, std::string_view, std::string_view>;

Source source_of(const Finding& finding) {
  return {finding.category, finding.key, finding.text};
}

FirstNameIndex first_name_index(const std::vector<Finding>& known) {
  FirstNameIndex index;
  std::set<Source> indexed;
  for (const Finding& finding : known) {
    if (finding.category != Category::personne) continue;
    if (finding.reason.starts_with(derived_reason_prefix)) continue;
    if (!indexed.insert(source_of(finding)).second) continue;
    for (const std::string& first_name : name_words(finding.text)) {
      index[text::fold_text(first_name)].insert(finding.key);
    }
  }
  return index;
}

std::vector<std::string> person_variants(const Finding& known, const FirstNameIndex& index) {
  std::vector<std::string> variants;
  const std::string name = join_words(known.text);
  variants.push_back(name);
  if (const std::optional<std::string_view> surname = text::surname_word(name)) {
    variants.emplace_back(*surname);
  }
  for (std::string& first_name : name_words(name)) {
    const auto holders = index.find(text::fold_text(first_name));
    if (holders != index.end() && holders->second.size() == 1) {
      variants.push_back(std::move(first_name));
    }
  }
  return variants;
}

std::vector<std::string> company_variants(const Finding& known) {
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

std::vector<std::string> variants_of(const Finding& known, const FirstNameIndex& index) {
  switch (known.category) {
    case Category::personne:
      return person_variants(known, index);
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

std::string_view category_word(Category category) {
  switch (category) {
    case Category::personne:
      return "nom";
    case Category::lieu:
      return "lieu";
    case Category::societe:
      return "société";
    default:
      return "numéro";
  }
}

std::string derived_reason(const Finding& known) {
  std::string reason(derived_reason_prefix);
  reason += category_word(known.category);
  reason += " que « ";
  reason += join_words(known.text);
  reason += " »";
  return reason;
}

bool starts_with_capital(std::string_view text, std::uint64_t at) {
  return text::is_upper(text::decode_at(text, at).code_point);
}

bool overlaps_any(const std::vector<Finding>& findings, std::size_t count, std::uint64_t start,
                  std::uint64_t end) {
  for (std::size_t i = 0; i < count; ++i) {
    if (spans_overlap(start, end, findings[i].start, findings[i].end)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> name_words(std::string_view name) {
  const std::optional<std::string_view> surname = text::surname_word(name);
  std::vector<std::string> first_names;
  for (const Word& word : split_at_white_space(name)) {
    if (surname && word.text == *surname) break;
    std::size_t piece_start = 0;
    while (piece_start <= word.text.size()) {
      std::size_t piece_end = word.text.find('-', piece_start);
      if (piece_end == std::string_view::npos) piece_end = word.text.size();
      const std::string_view piece = word.text.substr(piece_start, piece_end - piece_start);
      if (!piece.empty() && is_first_name_folded(piece)) first_names.emplace_back(piece);
      piece_start = piece_end + 1;
    }
  }
  return first_names;
}

void propagate_detections(std::string_view text, std::vector<Finding>& findings,
                          const std::vector<Finding>& known) {
  propagate_detections(text, findings, known, text::TermSearch(text));
}

void propagate_detections(std::string_view text, std::vector<Finding>& findings,
                          const std::vector<Finding>& known, const text::TermSearch& search) {
  const FirstNameIndex index = first_name_index(known);
  const std::size_t existing = findings.size();
  std::vector<Finding> added;
  std::set<std::pair<std::string, std::string>> searched;
  std::set<Source> sources_done;

  for (const Finding& source : known) {
    if (!is_propagation_source(source)) continue;
    if (!sources_done.insert(source_of(source)).second) continue;
    for (const std::string& variant : variants_of(source, index)) {
      if (text::count_chars(variant) < 3) continue;
      if (!searched.emplace(text::fold_text(variant), source.key).second) continue;
      const bool single_word = variant.find(' ') == std::string::npos;
      for (const text::ByteRange& range : search.occurrences(variant)) {
        if (single_word && !starts_with_capital(text, range.start)) continue;
        if (overlaps_any(findings, existing, range.start, range.end)) continue;
        if (overlaps_any(added, added.size(), range.start, range.end)) continue;
        Finding found;
        found.text = std::string(text.substr(range.start, range.end - range.start));
        found.reason = derived_reason(source);
        found.key =
            source.category == Category::lieu
                ? std::string(category_prefix(Category::lieu)) + ":" + text::match_key(variant)
                : source.key;
        found.start = range.start;
        found.end = range.end;
        found.checked = true;
        found.category = source.category;
        added.push_back(std::move(found));
      }
    }
  }

  for (Finding& finding : added) findings.push_back(std::move(finding));
  sort_by_start(findings);
}

}  // namespace zephane::detect
