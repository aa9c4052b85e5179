/*
 * Turns pattern matches into findings for the names of people and companies. The rules take a
 * pattern from detection_regexes(), cut a capture group out of the match, trim or test it, and
 * append what is left to the caller's `findings`. Company candidates go through push_company_name
 * and names after a title through push_titled_name; the other rules push directly after a check.
 * Trimming works on offsets inside a piece, so the piece's start in `text` is added back before a
 * push. A regex failure ends the rule and is returned, while findings already pushed stay.
 */
#include "detect/name_rules.h"

#include <algorithm>
#include <array>
#include <optional>

#include "detect/detection_regexes.h"
#include "detect/rule_matches.h"
#include "detect/spaces.h"
#include "detect/word_lists.h"
#include "detect/words.h"
#include "zephane/text/folding.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

constexpr std::string_view titled_name_reason = "Nom précédé d'une civilité";

// Words that cannot end a name after a title, nor be one.
constexpr std::array<std::string_view, 13> name_particles{
    "le", "la", "de", "du", "et", "un", "sa", "les", "des", "une", "son", "votre", "notre"};

// Words of a law firm's name that are not the names of its partners.
constexpr std::array<std::string_view, 10> firm_filler_words{
    "et",      "cie",      "fils",     "associe",   "avocats",
    "conseil", "associes", "conseils", "associees", "partenaires"};

// The civil titles, singular and plural, folded and without their dot.
constexpr std::array<std::string_view, 21> title_words{
    "m",         "mm",     "mme",      "mmes",         "mlle",   "mlles",      "monsieur",
    "messieurs", "madame", "mesdames", "mademoiselle", "maitre", "maitres",    "me",
    "mes",       "dr",     "drs",      "docteur",      "pr",     "professeur", "professeurs"};

// Only `word` is folded here, so the entries of `list` must already be in folded form or they can
// never match.
template <std::size_t N>
bool folded_in(const std::array<std::string_view, N>& list, std::string_view word) {
  const std::string folded = text::fold_text(word);
  return std::find(list.begin(), list.end(), folded) != list.end();
}

// Byte offset of the first letter or digit of `text` before `limit`, or none.
std::optional<std::size_t> first_alphanumeric(std::string_view text, std::size_t limit) {
  // Moves by whole decoded characters, so the offset returned is the start of a character even
  // after multibyte punctuation.
  for (std::size_t at = 0; at < limit;) {
    const text::DecodedChar c = text::decode_at(text, at);
    if (text::is_alphanumeric(c.code_point)) return at;
    at += c.length;
  }
  return std::nullopt;
}

// The result is a view into `text`, not a copy, so it is valid only as long as `text` is.
std::string_view slice(std::string_view text, text::Span span) {
  return text.substr(span.start, span.end - span.start);
}

// Splits the names after a plural title at a comma or the word "et", when spaces or a line end
// follow: "Dupont, Martin et Durand" gives three pieces. A comma with no space after it does not
// split.
const text::Regex& title_separator() {
  // Compiled on the first call and deliberately never destroyed, so the reference stays valid
  // until the program ends.
  static const text::Regex* const pattern = new text::Regex(text::Regex::compile_fixed(
      text::with_no_break_spaces("[ ]*(?:,|\\bet\\b)(?:[ ]+|[ ]*\\r?\\n[ ]*)")));
  return *pattern;
}

// Matches runs free of white space, "&" and hyphens, so "Martin-Durand & Associés" gives "Martin",
// "Durand" and "Associés".
const text::Regex& firm_word() {
  static const text::Regex* const pattern =
      new text::Regex(text::Regex::compile_fixed("[^\\s&\\-]+"));
  return *pattern;
}

// Group 1 of every match, as a company name.
RuleStatus push_company_groups(std::string_view text, std::vector<Finding>& findings,
                               const text::Regex& pattern, std::string_view reason) {
  return for_each_match(pattern, text, [&](const text::RegexMatch& match) {
    // groups[0] is group 1 and is read without a test, so a pattern passed here must set that
    // group in every match.
    const text::Span group = *match.groups[0];
    push_company_name(text, findings, group.start, slice(text, group), reason);
  });
}

// Group 1 of every match whose text `keep` accepts, as a person name.
template <typename Keep>
RuleStatus push_person_groups(std::string_view text, std::vector<Finding>& findings,
                              const text::Regex& pattern, std::string_view reason, Keep keep) {
  // `keep` sees only the text of group 1, and the finding covers exactly that group, not the whole
  // match.
  return for_each_match(pattern, text, [&](const text::RegexMatch& match) {
    const text::Span group = *match.groups[0];
    if (!keep(slice(text, group))) return;
    push_finding(findings, text, group.start, group.end, Category::personne, reason);
  });
}

bool is_title_word(std::string_view word) {
  // A single final dot is dropped because the list has none: "Mme." is compared as "mme".
  if (word.ends_with('.')) word.remove_suffix(1);
  return folded_in(title_words, word);
}

// The names a title match gives, up to the first title among them: that title opens a name
// of its own, so the search goes on from there. Where it goes on.
struct TitledNames {
  // `names` may be empty, when the first word is itself a title. `resume` is an offset in the
  // whole text, not in `names`.
  std::string_view names;
  std::size_t resume;
};

TitledNames names_before_title(std::string_view text, const text::RegexMatch& match) {
  const text::Span group = *match.groups[0];
  const std::string_view names = slice(text, group);
  std::size_t previous_end = 0;
  for (const Word& word : split_at_white_space(names)) {
    if (is_title_word(word.text)) {
      // With the group at 10 and "Dupont Mme Martin", the title is at offset 7: the names become
      // "Dupont", without the space after it, and the search resumes at 17. Resuming at the end of
      // the match would lose "Martin".
      return {names.substr(0, previous_end), group.start + word.offset};
    }
    previous_end = word.offset + word.text.size();
  }
  return {names, match.whole.end};
}

// Calls `on_names` with the names of every match of a title pattern, each cut before the
// next title it holds; the search then goes on from that title. Matches are taken from one
// walk over the text while the cuts leave it in step, and searched for again after a cut
// until a match of the walk comes back.
template <typename OnNames>
RuleStatus for_each_titled_match(const text::Regex& pattern, std::string_view text,
                                 OnNames on_names) {
  // One walk gives all matches up front. It cannot serve alone, because its matches do not overlap
  // and a title inside one of them never starts a match of its own.
  Result<std::vector<text::RegexMatch>> all = pattern.find_all(text);
  if (!all) return fail(std::move(all.error()));
  std::size_t next = 0;
  // Empty while matches come from the walk; after a cut, the offset from which the next match is
  // searched.
  std::optional<std::size_t> search_from;
  for (;;) {
    text::RegexMatch match;
    if (!search_from) {
      if (next == all->size()) return {};
      match = (*all)[next++];
    } else {
      Result<std::optional<text::RegexMatch>> found = pattern.find(text, *search_from);
      if (!found) return fail(std::move(found.error()));
      if (!*found) return {};
      // Walk entries that start before the match just found lie in a stretch already searched
      // again, so they are passed over to avoid handling them twice.
      match = std::move(**found);
      while (next < all->size() && (*all)[next].whole.start < match.whole.start) ++next;
      // The same span in both means that the walk and the search agree again, so the walk takes
      // over from its next entry.
      if (next < all->size() && (*all)[next].whole == match.whole) {
        ++next;
        search_from.reset();
      }
    }
    const TitledNames cut = names_before_title(text, match);
    const std::size_t base = match.groups[0]->start;
    if (RuleStatus status = on_names(base, cut.names); !status) return status;
    if (cut.resume != match.whole.end) {
      search_from = cut.resume;
    } else if (search_from) {
      // Still out of step with the walk, so the search goes on after this match rather than from
      // the old offset, which would find the same match again.
      search_from = match.whole.end;
    }
  }
}

bool any_name(std::string_view) { return true; }

bool not_stop_capitals(std::string_view name) { return !is_stop_capitals(name); }

}  // namespace

// `candidate` must begin at offset `base` of `text`, since the finding's offsets are computed from
// it. A candidate made only of context words gives nothing.
void push_company_name(std::string_view text, std::vector<Finding>& findings, std::size_t base,
                       std::string_view candidate, std::string_view reason) {
  // Words between single spaces, as the patterns take them (a no-break space too).
  std::optional<std::size_t> cut;
  // `cut` moves to the end of each name word and stops at the first context word after one. For
  // two name words, a context word and another name word, it stays at the end of the second.
  // Context words before any name word do not stop the walk.
  std::size_t word_start = 0;
  while (word_start <= candidate.size()) {
    std::size_t word_end = word_start;
    while (word_end < candidate.size() && space_length(candidate, word_end) == 0) ++word_end;
    const std::string_view word = candidate.substr(word_start, word_end - word_start);
    if (!word.empty()) {
      if (is_company_context_word(word)) {
        if (cut) break;
      } else {
        cut = word_end;
      }
    }
    // A space of several bytes is skipped whole. The minimum of 1 carries `word_start` past the
    // end after the last word, which ends the loop.
    word_start = word_end + std::max<std::size_t>(space_length(candidate, word_end), 1);
  }
  if (!cut) return;
  // Leading punctuation is left out: "(Alpha" starts at offset 1.
  const std::optional<std::size_t> start = first_alphanumeric(candidate, *cut);
  if (!start) return;
  const std::string_view name = candidate.substr(*start, *cut - *start);
  // Letters are counted, not bytes or digits, so "A2B" has only two and is dropped.
  if (count_chars_if(name, text::is_letter) < 3 || is_stop_capitals(name)) return;
  push_finding(findings, text, base + *start, base + *cut, Category::societe, reason);
}

// Trims in a fixed order: at a line end, at a role word, then particles at the end. Particles come
// last because the earlier cuts can leave one as the final word. `candidate` must begin at offset
// `base` of `text`.
void push_titled_name(std::string_view text, std::vector<Finding>& findings, std::size_t base,
                      std::string_view candidate) {
  std::vector<Word> words = split_at_white_space(candidate);
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::size_t gap_start = words[i - 1].offset + words[i - 1].text.size();
    const std::string_view gap = candidate.substr(gap_start, words[i].offset - gap_start);
    if (gap.find('\n') == std::string_view::npos) continue;
    // After a line end, a name goes on only with a word of its own: neither one in lower
    // case nor the letters that begin a number or a code ("FR" of "FR76 3000…").
    const std::size_t word_end = base + words[i].offset + words[i].text.size();
    // Looks in `text` rather than `candidate`, because the character after the word may lie beyond
    // the candidate. The size test comes first for a word that ends the text.
    const bool cut_short =
        word_end < text.size() && text::is_alphanumeric(text::decode_at(text, word_end).code_point);
    // One lower-case letter is enough: on a new line "Durand" ends the name, while "DURAND" may
    // continue it.
    if (any_char_if(words[i].text, text::is_lower) || cut_short) {
      words.resize(i);
      break;
    }
  }
  if (words.size() >= 2) {
    // The search starts at the second word, so the first is kept even if it is a role word and the
    // list never becomes empty here. The role word and all that follows it go.
    const auto role = std::find_if(words.begin() + 1, words.end(),
                                   [](const Word& w) { return is_role_word(w.text); });
    words.erase(role, words.end());
  }
  while (words.size() >= 2 && folded_in(name_particles, words.back().text)) words.pop_back();
  if (words.empty()) return;
  // "Dupont de la" has lost "la" and then "de" by now, so the length is 6 and the finding ends
  // right after "Dupont".
  const std::size_t length = words.back().offset + words.back().text.size();
  if (length == 0) return;
  const std::string_view name = candidate.substr(0, length);
  // The loop above keeps at least one word, so a candidate that is only a particle, such as
  // "votre", is still there and is dropped here.
  if (folded_in(name_particles, name) || is_stop_capitals(name)) return;
  push_finding(findings, text, base, base + length, Category::personne, titled_name_reason);
}

RuleStatus find_company_names_by_form(std::string_view text, std::vector<Finding>& findings) {
  return for_each_match(detection_regexes().company_form, text, [&](const text::RegexMatch& match) {
    // The pattern has two groups for the name; the first is taken when it took part in the match,
    // otherwise the second.
    const std::optional<text::Span> group = match.groups[0] ? match.groups[0] : match.groups[1];
    if (!group) return;
    push_company_name(text, findings, group->start, slice(text, *group),
                      "Nom à côté d'une forme juridique (SAS, SARL…)");
  });
}

RuleStatus find_names_after_societe(std::string_view text, std::vector<Finding>& findings) {
  return push_company_groups(text, findings, detection_regexes().societe_name,
                             "Nom après « société »");
}

RuleStatus find_company_names_by_dotted_form(std::string_view text,
                                             std::vector<Finding>& findings) {
  return push_company_groups(text, findings, detection_regexes().dotted_company,
                             "Nom à côté d'une forme juridique (S.A.S., S.A.R.L.…)");
}

RuleStatus find_titled_names(std::string_view text, std::vector<Finding>& findings) {
  return for_each_titled_match(detection_regexes().civil_title, text,
                               [&](std::size_t base, std::string_view names) -> RuleStatus {
                                 // The names are empty when another title directly follows the
                                 // first; the walk then resumes at that title, which may open a
                                 // name itself.
                                 if (!names.empty()) push_titled_name(text, findings, base, names);
                                 return {};
                               });
}

RuleStatus find_plural_titled_names(std::string_view text, std::vector<Finding>& findings) {
  return for_each_titled_match(
      detection_regexes().plural_titles, text,
      [&](std::size_t base, std::string_view names) -> RuleStatus {
        Result<std::vector<std::string_view>> pieces = title_separator().split(names);
        if (!pieces) return fail(std::move(pieces.error()));
        for (const std::string_view piece : *pieces) {
          if (piece.empty()) continue;
          // The pieces are views into `names`, so the pointer difference is the piece's offset. In
          // "Dupont et Martin" the second piece is at 10; with `base` 20 its finding starts at 30.
          const auto offset = static_cast<std::size_t>(piece.data() - names.data());
          push_titled_name(text, findings, base + offset, piece);
        }
        return {};
      });
}

RuleStatus find_initial_caps_names(std::string_view text, std::vector<Finding>& findings) {
  return push_person_groups(text, findings, detection_regexes().initial_caps,
                            "Initiale suivie d'un nom en majuscules", not_stop_capitals);
}

RuleStatus find_first_name_caps_names(std::string_view text, std::vector<Finding>& findings) {
  // The finding covers the first names too; group 1 is the name in capitals that ends it.
  return for_each_match(detection_regexes().firstname_caps, text,
                        [&](const text::RegexMatch& match) {
                          // Only the capitals are tested, so a first name before them cannot save
                          // a match whose capitals are on the stop list.
                          if (is_stop_capitals(slice(text, *match.groups[0]))) return;
                          push_finding(findings, text, match.whole.start, match.whole.end,
                                       Category::personne, "Prénom suivi d'un nom en majuscules");
                        });
}

RuleStatus find_names_before_function(std::string_view text, std::vector<Finding>& findings) {
  return push_person_groups(text, findings, detection_regexes().name_function,
                            "Nom suivi d'une fonction (greffier, juge…)", any_name);
}

RuleStatus find_birth_or_married_names(std::string_view text, std::vector<Finding>& findings) {
  // Role words are refused too, since the word captured may name a function instead of a person.
  return push_person_groups(
      text, findings, detection_regexes().nee_epouse, "Nom de naissance ou d'usage",
      [](std::string_view name) { return !is_stop_capitals(name) && !is_role_word(name); });
}

RuleStatus find_law_firm_names(std::string_view text, std::vector<Finding>& findings) {
  return for_each_match(
      detection_regexes().law_firm, text, [&](const text::RegexMatch& match) -> RuleStatus {
        const text::Span group = *match.groups[0];
        const std::string_view names = slice(text, group);
        // This inner walk makes one finding per partner, and its status is returned so that a
        // failure also stops the outer walk.
        return for_each_match(firm_word(), names, [&](const text::RegexMatch& word) {
          const std::string_view name = slice(names, word.whole);
          if (folded_in(firm_filler_words, name) || is_stop_capitals(name) ||
              text::count_chars(name) < 3) {
            return;
          }
          // Word offsets are relative to `names`: with the group at 40, "Martin & Fils" gives a
          // finding from 40 to 46, and "Fils" is dropped as a filler word.
          push_finding(findings, text, group.start + word.whole.start, group.start + word.whole.end,
                       Category::personne, "Nom dans la raison sociale d'un cabinet");
        });
      });
}

}  // namespace zephane::detect
