/*
 * Reads the list of plain strings that carries both the user's search terms and the settings of a
 * run. A term is cut at its first separator into a key and a value, and the key decides whether it
 * is a setting or a value to search. The readers share no state and scan the list afresh on each
 * call; only the walk over user fields keeps a position, which its caller holds. Malformed
 * settings are skipped without an error.
 */
#include "zephane/detect/terms.h"

#include <array>

#include "detect/ascii.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// A term with one of these keys is left out of the user term search even when its value is
// unusable, so a "champ" term without a bar yields neither a field nor a searched term.
constexpr std::array<std::string_view, 5> option_keys{"doctype", "profil", "champs_off", "dates",
                                                      "champ"};

// Keys that name the category of a user term, in the order they are tried.
constexpr std::array<Category, 9> user_term_categories{
    Category::terme, Category::personne,  Category::societe,
    Category::lieu,  Category::adresse,   Category::identifiant,
    Category::date,  Category::telephone, Category::email,
};

// The longest field code; a longer one is cut.
constexpr std::size_t max_field_code_bytes = 16;

// Both views point into the term that was split, so that string must outlive them; the results
// handed to callers are copied into strings.
struct KeyedTerm {
  std::string_view key;
  std::string_view value;
};

// The key and value of a term, or none when it holds no separator.
std::optional<KeyedTerm> split_term(std::string_view term) {
  // Only the first separator counts: later ones stay in the value. The key is not trimmed, so a
  // space before it stops it from matching.
  const std::size_t separator = term.find(term_separator);
  if (separator == std::string_view::npos) return std::nullopt;
  return KeyedTerm{term.substr(0, separator), term.substr(separator + 1)};
}

// Gives one piece more than there are delimiters: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece. Callers must skip the empty ones.
std::vector<std::string_view> split_at(std::string_view text, char delimiter) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Assigns all three flags, so a missing letter clears its part: "ja" sets day and year and clears
// month.
void set_triple(std::string_view letters, bool& day, bool& month, bool& year) {
  day = letters.find('j') != std::string_view::npos;
  month = letters.find('m') != std::string_view::npos;
  year = letters.find('a') != std::string_view::npos;
}

// Counts code points, not bytes, so an accented letter counts once.
std::size_t count_alphanumerics(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const text::DecodedChar d = text::decode_at(text, i);
    if (text::is_alphanumeric(d.code_point)) ++count;
    i += d.length;
  }
  return count;
}

// The runs of A to Z of the folded, upper-cased label joined by "_", at most 16 bytes.
std::string field_code(std::string_view label) {
  const std::string upper = text::to_upper_full(text::fold_text(label));
  std::string code;
  bool in_run = false;
  for (const char c : upper) {
    if (is_ascii_upper(c)) {
      // The underscore waits for the next letter, so a code never starts with one and several
      // separators in a row give just one: "Ref 2 bis" becomes "REF_BIS".
      if (!in_run && !code.empty()) code.push_back('_');
      code.push_back(c);
      in_run = true;
    } else {
      in_run = false;
    }
  }
  // The code is pure ASCII, so the cut cannot split a character, but it can end on an underscore:
  // "IDENTIFIANT_CLE_B" is cut to "IDENTIFIANT_CLE_", then loses the last one.
  if (code.size() > max_field_code_bytes) code.resize(max_field_code_bytes);
  while (!code.empty() && code.back() == '_') code.pop_back();
  // A label without any letter from A to Z, such as "2024", still needs a code.
  return code.empty() ? "CHAMP" : code;
}

std::optional<UserField> user_field_of(std::string_view term) {
  const std::optional<KeyedTerm> keyed = split_term(term);
  if (!keyed || keyed->key != "champ") return std::nullopt;
  const std::size_t bar = keyed->value.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const std::string_view label = text::trim_white_space(keyed->value.substr(0, bar));
  const std::string_view mot = text::trim_white_space(keyed->value.substr(bar + 1));
  if (label.empty() || mot.empty()) return std::nullopt;
  // A single letter or digit is refused as the word to look for.
  if (count_alphanumerics(mot) < 2) return std::nullopt;
  return UserField{std::string(label), field_code(label), std::string(mot)};
}

}  // namespace

bool is_option_term(std::string_view term) {
  const std::optional<KeyedTerm> keyed = split_term(term);
  if (!keyed) return false;
  for (const std::string_view key : option_keys) {
    if (keyed->key == key) return true;
  }
  return false;
}

UserTerm parse_user_term(std::string_view term) {
  const std::optional<KeyedTerm> keyed = split_term(term);
  if (!keyed) return {Category::terme, std::string(text::trim_white_space(term))};
  // A key that names no category is dropped, and its value stays under Category::terme.
  UserTerm parsed{Category::terme, std::string(text::trim_white_space(keyed->value))};
  for (const Category category : user_term_categories) {
    if (keyed->key == category_key(category)) {
      parsed.category = category;
      break;
    }
  }
  return parsed;
}

std::optional<std::string> option_value(const TermsList& terms, std::string_view key) {
  for (const std::string& term : terms) {
    const std::optional<KeyedTerm> keyed = split_term(term);
    // The first term with the key wins, even when its value is empty; later ones are ignored.
    if (keyed && keyed->key == key) return std::string(text::trim_white_space(keyed->value));
  }
  return std::nullopt;
}

DateParts date_parts_option(const TermsList& terms) {
  DateParts parts;
  const std::optional<std::string> value = option_value(terms, "dates");
  if (!value) return parts;
  // With "N=ja;A=a", birth dates get day and year, other dates the year only. A group that is not
  // named keeps its defaults, and a repeated one takes its last piece.
  for (const std::string_view piece : split_at(*value, ';')) {
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view which = text::trim_white_space(piece.substr(0, equals));
    const std::string_view letters = piece.substr(equals + 1);
    if (which == "N") {
      set_triple(letters, parts.birth_day, parts.birth_month, parts.birth_year);
    } else if (which == "A") {
      set_triple(letters, parts.other_day, parts.other_month, parts.other_year);
    }
  }
  return parts;
}

std::vector<std::string> switched_off_codes(const TermsList& terms) {
  std::vector<std::string> codes;
  const std::optional<std::string> value = option_value(terms, "champs_off");
  if (!value) return codes;
  for (const std::string_view piece : split_at(*value, ',')) {
    // Upper-cased because the engine compares these codes exactly with those of the profile
    // fields.
    std::string code = text::to_upper_full(text::trim_white_space(piece));
    if (!code.empty()) codes.push_back(std::move(code));
  }
  return codes;
}

std::optional<UserField> next_user_field(const TermsList& terms, std::size_t& position) {
  while (position < terms.size()) {
    std::optional<UserField> field = user_field_of(terms[position]);
    // Advanced before returning, so the next call resumes after this term and a loop over the
    // fields ends.
    ++position;
    if (field) return field;
  }
  return std::nullopt;
}

}  // namespace zephane::detect
