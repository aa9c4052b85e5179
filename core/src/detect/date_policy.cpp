/*
 * Adjusts the date findings in place, first checking them all if asked, then applying the user's
 * choice of day, month and year. A date with no treated part is unchecked, one with all three
 * stays whole, and one in between is replaced by a finding per treated part. Each part gets a key
 * built from its normalised value, so that different spellings of one month share a key. Birth
 * dates and other dates follow separate settings, told apart by the finding's reason.
 */
#include "detect/date_policy.h"

#include <algorithm>
#include <array>

#include "detect/reasons.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// Written without accents because they are compared with folded text; the position gives the
// month's number.
constexpr std::array<std::string_view, 12> month_names{
    "janvier", "fevrier", "mars",      "avril",   "mai",      "juin",
    "juillet", "aout",    "septembre", "octobre", "novembre", "decembre"};

struct PartRule {
  DatePart part;
  std::string_view key_prefix;
  std::string_view reason_suffix;
};

constexpr std::array<PartRule, 3> part_rules{{
    {DatePart::day, "JOUR", " — seulement le jour"},
    {DatePart::month, "MOIS", " — seulement le mois"},
    {DatePart::year, "ANNEE", " — seulement l'année"},
}};

bool is_piece_separator(char32_t c) {
  return text::is_white_space(c) || c == '-' || c == '.' || c == '/';
}

// The pieces of a date's span between white space, "-", "." and "/", as byte ranges.
std::vector<text::ByteRange> date_pieces(std::string_view date) {
  constexpr std::size_t none = std::string_view::npos;
  std::vector<text::ByteRange> pieces;
  std::size_t piece_start = none;
  for (std::size_t at = 0; at < date.size();) {
    const text::DecodedChar c = text::decode_at(date, at);
    if (is_piece_separator(c.code_point)) {
      // Separators in a row close only one piece, so no empty piece is ever listed.
      if (piece_start != none) pieces.push_back({piece_start, at});
      piece_start = none;
    } else if (piece_start == none) {
      piece_start = at;
    }
    at += c.length;
  }
  if (piece_start != none) pieces.push_back({piece_start, date.size()});
  return pieces;
}

// The flags come in the order of part_rules, which split_date relies on. The reason must stay
// identical to the one push_dates gives a birth date, or the date falls under the other settings.
std::array<bool, 3> treated_parts(const Finding& date, const DateParts& parts) {
  if (date.reason == "Date de naissance") {
    return {parts.birth_day, parts.birth_month, parts.birth_year};
  }
  return {parts.other_day, parts.other_month, parts.other_year};
}

// Default settings mean there is nothing to split or uncheck.
bool all_parts(const DateParts& parts) { return parts == DateParts{}; }

// Splits `date` into the findings of its treated parts, or leaves it whole. A date whose first
// piece has four characters is written year first (1975-11-04); the others day first.
void split_date(Finding& date, const std::array<bool, 3>& treated, std::vector<Finding>& parts) {
  const std::vector<text::ByteRange> pieces = date_pieces(date.text);
  if (pieces.size() != 3) return;
  const bool year_first = pieces[0].end - pieces[0].start == 4;
  for (std::size_t i = 0; i < part_rules.size(); ++i) {
    if (!treated[i]) continue;
    // Year first, the pieces are read backwards: for 1975-11-04 the day (i = 0) takes piece 2 and
    // the year (i = 2) piece 0.
    const text::ByteRange piece = pieces[year_first ? pieces.size() - 1 - i : i];
    const std::string_view piece_text =
        std::string_view(date.text).substr(piece.start, piece.end - piece.start);
    Finding found;
    found.text = std::string(piece_text);
    found.reason = date.reason + std::string(part_rules[i].reason_suffix);
    found.key = std::string(part_rules[i].key_prefix) + ":" +
                normalised_date_part(part_rules[i].part, piece_text);
    // Piece offsets count from the date's own start: in "14/03/1990" found at 100, the year covers
    // 106 to 110.
    found.start = date.start + piece.start;
    found.end = date.start + piece.end;
    found.checked = date.checked;
    found.category = Category::date;
    parts.push_back(std::move(found));
  }
  // The emptied range marks the whole date for removal by apply_date_policy.
  date.end = date.start;
}

}  // namespace

std::string normalised_date_part(DatePart part, std::string_view piece) {
  if (part == DatePart::month) {
    const std::string folded = text::fold_text(piece);
    for (std::size_t i = 0; i < month_names.size(); ++i) {
      if (folded.starts_with(month_names[i])) {
        // Always two digits: "octobre", at index 9, gives "10".
        return std::string(1, static_cast<char>('0' + (i + 1) / 10)) +
               static_cast<char>('0' + (i + 1) % 10);
      }
    }
    std::string padded(piece);
    if (text::count_chars(padded) < 2) padded.insert(0, 2 - text::count_chars(padded), '0');
    return padded;
  }
  while (piece.ends_with("er")) piece.remove_suffix(2);
  while (piece.starts_with('0')) piece.remove_prefix(1);
  return std::string(piece);
}

void apply_date_policy(std::vector<Finding>& findings, bool dates_all, const DateParts& parts) {
  // Must come before the split, since each part copies the date's checked flag.
  if (dates_all) {
    for (Finding& finding : findings) {
      if (finding.category == Category::date) finding.checked = true;
    }
  }
  if (all_parts(parts)) return;

  // Parts are gathered apart, because adding to findings inside the loop could invalidate its
  // references.
  std::vector<Finding> split_parts;
  for (Finding& finding : findings) {
    if (finding.category != Category::date) continue;
    if (finding.reason.starts_with(user_reason_prefix)) continue;
    const std::array<bool, 3> treated = treated_parts(finding, parts);
    if (treated == std::array<bool, 3>{false, false, false}) {
      // This also overrides the check that dates_all has just set.
      finding.checked = false;
    } else if (treated != std::array<bool, 3>{true, true, true}) {
      split_date(finding, treated, split_parts);
    }
  }
  std::erase_if(findings, [](const Finding& f) { return f.start == f.end; });
  for (Finding& part : split_parts) findings.push_back(std::move(part));
}

}  // namespace zephane::detect
