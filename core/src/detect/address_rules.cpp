// Street addresses, postcodes with their cities and places of birth.

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "detect/ascii.h"
#include "detect/detection_regexes.h"
#include "detect/pattern_starts.h"
#include "detect/rules.h"
#include "rule_matches.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// A next line such as "Résidence Les Pins, LYON" belongs to the address when its text up to
// the first comma is 2 to 30 characters long and starts with a capital.
constexpr std::size_t continuation_min_chars = 2;
constexpr std::size_t continuation_max_chars = 30;

std::size_t line_break_length(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("\r\n")) return 2;
  if (rest.starts_with('\n')) return 1;
  return 0;
}

bool starts_with_capital(std::string_view text) {
  if (text.empty()) return false;
  const char32_t c = text::decode_at(text, 0).code_point;
  return text::is_letter(c) && text::is_upper(c);
}

// Where the postcode the street's text holds ends (five digits standing alone, then its
// city), or none.
std::optional<std::size_t> postcode_end(std::string_view street) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i <= street.size(); ++i) {
    if (i < street.size() && street[i] >= '0' && street[i] <= '9') {
      ++digits;
      continue;
    }
    if (digits == 5 && i + 1 < street.size() && street[i] == ' ') return i;
    digits = 0;
  }
  return std::nullopt;
}

// The end of a street that holds its postcode: its city ends the address, and a sentence
// that goes on after it ("29200 Brest. Elle était…") is no part of it.
std::size_t city_end(std::string_view text, std::size_t start, std::size_t end) {
  const std::optional<std::size_t> postcode = postcode_end(text.substr(start, end - start));
  if (!postcode) return end;
  const std::size_t stop = text.substr(0, end).find(". ", start + *postcode);
  return stop == std::string_view::npos ? end : stop;
}

// Abbreviations a street's name holds before a full stop ("rue du Dr. Roux", "5 av. Foch").
constexpr std::array<std::string_view, 31> name_abbreviations = {
    "av",  "bd",  "bât",   "cap", "cdt", "ch",  "cne", "col", "dr",   "fg",  "gal",
    "gén", "imp", "lieut", "lt",  "mal", "mar", "me",  "mgr", "mlle", "mme", "pdt",
    "pl",  "pr",  "prof",  "rés", "rte", "sgt", "sq",  "st",  "ste"};

bool is_abbreviation(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (is_ascii_upper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return std::ranges::find(name_abbreviations, lower) != name_abbreviations.end();
}

// The full stop at `dot` ends a sentence unless it ends an initial ("rue J. Jaurès") or an
// abbreviation.
bool ends_sentence_at(std::string_view text, std::size_t start, std::size_t dot) {
  const std::size_t word_start = text.find_last_of(" '-", dot - 1);
  const std::size_t from =
      word_start == std::string_view::npos || word_start < start ? start : word_start + 1;
  const std::string_view word = text.substr(from, dot - from);
  if (word.empty() || text::decode_at(word, 0).length == word.size()) return false;
  return !is_abbreviation(word);
}

// What follows the full stop at `dot` ends the street: the line's end, or a new sentence
// ("Lilas. Page 2, ligne 1 : …").
bool ends_street_at(std::string_view text, std::size_t dot) {
  std::size_t i = dot + 1;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  if (i == text.size() || line_break_length(text, i) > 0) return true;
  return i > dot + 1 && starts_with_capital(text.substr(i));
}

// The end of the street's sentence within [start, end): a full stop after a word of its
// name and before a new sentence or the line's end ends the street there; what comes after
// it is no residence.
std::size_t sentence_end(std::string_view text, std::size_t start, std::size_t end) {
  const std::string_view until_end = text.substr(0, end);
  for (std::size_t dot = until_end.find('.', start); dot != std::string_view::npos;
       dot = until_end.find('.', dot + 1)) {
    if (ends_street_at(text, dot) && ends_sentence_at(text, start, dot)) return dot;
  }
  return end;
}

// The position of the comma that ends the next line's part of the address, or none. An
// address that ends with its postcode and city is whole: what the next line holds is not
// its residence.
std::optional<std::size_t> line_continuation_end(std::string_view text, std::size_t start,
                                                 std::size_t end) {
  if (postcode_end(text.substr(start, end - start))) return std::nullopt;
  const std::size_t break_length = line_break_length(text, end);
  if (break_length == 0) return std::nullopt;
  const std::size_t rest_start = end + break_length;
  const std::string_view rest = text.substr(rest_start);
  if (!starts_with_capital(rest)) return std::nullopt;

  // Past the longest accepted run a comma can no longer count, so the search stops there.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < rest.size() && chars <= continuation_max_chars;
       i = text::next_boundary(rest, i), ++chars) {
    if (rest[i] != ',') continue;
    if (chars < continuation_min_chars) return std::nullopt;
    return rest_start + i;
  }
  return std::nullopt;
}

// ", LYON." right after the address: the city in capitals joins it.
Result<std::size_t> with_city_continuation(std::string_view text, std::size_t end) {
  const std::string_view window = starts::city_continuation_window(text, end);
  if (window.empty()) return end;
  Result<std::optional<text::RegexMatch>> city =
      detection_regexes().comma_continuation.find(window);
  if (!city) return fail(std::move(city.error()));
  if (!city->has_value()) return end;
  const std::optional<text::Span> words = match_span(**city, 1);
  return words ? end + words->end : end;
}

}  // namespace

RuleStatus find_street_addresses(std::string_view text, std::vector<Finding>& findings) {
  return for_each_match(
      detection_regexes().street, text, [&](const text::RegexMatch& match) -> RuleStatus {
        const std::size_t street_end = sentence_end(
            text, match.whole.start, city_end(text, match.whole.start, match.whole.end));
        const std::size_t end =
            line_continuation_end(text, match.whole.start, street_end).value_or(street_end);
        Result<std::size_t> full_end = with_city_continuation(text, end);
        if (!full_end) return fail(std::move(full_end.error()));
        push_finding(findings, text, match.whole.start, *full_end, Category::adresse,
                     "Numéro suivi d'un type de voie");
        return {};
      });
}

RuleStatus find_postcode_next_line_cities(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().postcode_nl_city, text, findings, Category::lieu,
                          "Code postal suivi d'une ville (ligne suivante)", 1);
}

RuleStatus find_postcode_cities(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().postcode_city, text, findings, Category::lieu,
                          "Code postal suivi d'une ville");
}

RuleStatus find_birth_places(std::string_view text, std::vector<Finding>& findings) {
  return push_every_match(detection_regexes().birth_place, text, findings, Category::lieu,
                          "Lieu de naissance", 1);
}

}  // namespace zephane::detect
