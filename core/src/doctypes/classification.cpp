#include "zephane/doctypes/classification.h"

#include <optional>
#include <span>
#include <vector>

#include "doctypes/phrase_search.h"
#include "profiles/field_counts.h"
#include "zephane/doctypes/doctype.h"
#include "zephane/profiles/profile.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::doctypes {

namespace {

using detect::term_separator;
using detect::TermsList;
using profiles::Profile;

constexpr std::string_view auto_choice = "auto";

// Key phrases in the first characters of a document weigh more.
constexpr std::size_t head_chars = 700;
constexpr int keyword_score = 2;
constexpr int head_bonus = 3;
// The lowest score at which a type is chosen.
constexpr int type_threshold = 5;
// Matches of one field counted at most.
constexpr int field_match_cap = 3;
// The lowest score at which a profile is chosen.
constexpr int profile_threshold = 2;

// Letters and e-mails share their polite phrases with every other kind of document.
constexpr std::string_view halved_domain = "correspondance";

// Every type's key phrases, type after type in table order, searched together.
const PhraseSearch& key_phrases() {
  static const PhraseSearch* const search = [] {
    std::vector<std::string_view> phrases;
    for (const DocDomain& domain : domains()) {
      for (const DocType& type : domain.types) {
        phrases.insert(phrases.end(), type.keywords.begin(), type.keywords.end());
      }
    }
    return new PhraseSearch(phrases);
  }();
  return *search;
}

// The sum over the type's key phrases, `ends` from its first phrase on: a phrase counts when
// the folded text contains it, and more when the head does, that is when its first
// occurrence ends in the head.
int type_score(const DocDomain& domain, const DocType& type,
               std::span<const std::optional<std::size_t>> ends, std::size_t head_size) {
  int score = 0;
  for (std::size_t k = 0; k < type.keywords.size(); ++k) {
    if (!ends[k]) continue;
    score += keyword_score;
    if (*ends[k] <= head_size) score += head_bonus;
  }
  return domain.key == halved_domain ? score / 2 : score;
}

// The first type in table order with the highest score, if it scores enough.
const DocType* best_type(std::span<const std::optional<std::size_t>> ends, std::size_t head_size) {
  const DocType* best = nullptr;
  int best_score = 0;
  for (const DocDomain& domain : domains()) {
    for (const DocType& type : domain.types) {
      const int score = type_score(domain, type, ends, head_size);
      ends = ends.subspan(type.keywords.size());
      if (best == nullptr || score > best_score) {
        best = &type;
        best_score = score;
      }
    }
  }
  return best_score >= type_threshold ? best : nullptr;
}

// The first profile in table order with the highest sum of its fields' capped counts, if
// it sums enough.
const Profile* best_profile(const profiles::PatternCounts& counts) {
  const std::vector<std::vector<int>> fields = profiles::field_counts_of(counts);
  const Profile* best = nullptr;
  int best_score = 0;
  const std::span<const Profile> table = profiles::profiles();
  for (std::size_t p = 0; p < table.size(); ++p) {
    int score = 0;
    for (const int count : fields[p]) score += count;
    if (best == nullptr || score > best_score) {
      best = &table[p];
      best_score = score;
    }
  }
  return best_score >= profile_threshold ? best : nullptr;
}

bool has_key(std::string_view term, std::string_view key) {
  const std::size_t separator = term.find(term_separator);
  return separator != std::string_view::npos && term.substr(0, separator) == key;
}

std::string option_term(std::string_view key, std::string_view value) {
  std::string term(key);
  term += term_separator;
  term += value;
  return term;
}

TermsList effective_terms(const TermsList& terms, const DocType* type, const Profile* profile) {
  TermsList effective;
  for (const std::string& term : terms) {
    if (!has_key(term, "doctype") && !has_key(term, "profil")) effective.push_back(term);
  }
  if (type != nullptr) effective.push_back(option_term("doctype", type->key));
  if (profile != nullptr) effective.push_back(option_term("profil", profile->key));
  return effective;
}

void describe_type(Classification& classification, const DocType& type) {
  const std::optional<DocTypeEntry> entry = doctype_by_key(type.key);
  if (!entry) return;
  classification.type_id = std::string(entry->domain->key);
  classification.type_label = std::string(entry->domain->label);
  classification.sous_type = std::string(type.key);
  classification.sous_type_label = std::string(type.label);
  classification.resume = std::string(type.summary);
}

void describe_profile(Classification& classification, const Profile& profile) {
  classification.profil = std::string(profile.key);
  classification.profil_label = std::string(profile.label);
}

}  // namespace

AutomaticChoices automatic_choices(const TermsList& terms) {
  return {detect::option_value(terms, "doctype") == auto_choice,
          detect::option_value(terms, "profil") == auto_choice};
}

UnitCounts::UnitCounts(std::string_view unit, AutomaticChoices choices) {
  if (choices.type) {
    const std::string folded = text::fold_text(unit);
    folded_size_ = folded.size();
    std::size_t head_end = 0;
    for (std::size_t chars = 0; chars < head_chars && head_end < folded.size(); ++chars) {
      head_end = text::next_boundary(folded, head_end);
    }
    folded_head_ = folded.substr(0, head_end);
    const std::vector<std::optional<std::size_t>> ends = key_phrases().first_ends(folded);
    for (std::size_t k = 0; k < ends.size(); ++k) {
      if (ends[k]) phrases_.emplace_back(k, *ends[k]);
    }
  }
  if (choices.profile) fields_ = profiles::table_pattern_counts(unit, field_match_cap);
}

DocumentCounts::DocumentCounts() : phrase_ends_(key_phrases().size()) {}

// The unit's phrases and head after the line feed that joins it to the units before; no
// key phrase holds a line feed, so none stands across one.
void DocumentCounts::add(UnitCounts unit) {
  if (units_ > 0) {
    ++folded_size_;
    if (head_chars_ < head_chars) {
      ++head_chars_;
      ++head_size_;
    }
  }
  std::size_t head_end = 0;
  for (; head_chars_ < head_chars && head_end < unit.folded_head_.size(); ++head_chars_) {
    head_end = text::next_boundary(unit.folded_head_, head_end);
  }
  head_size_ += head_end;
  for (const auto& [number, end] : unit.phrases_) {
    if (!phrase_ends_[number]) phrase_ends_[number] = folded_size_ + end;
  }
  folded_size_ += unit.folded_size_;
  profiles::add_counts(fields_, unit.fields_, field_match_cap);
  ++units_;
}

ClassificationResult classify_document(std::string_view text, const TermsList& terms) {
  DocumentCounts counts;
  counts.add(UnitCounts(text, automatic_choices(terms)));
  return classify_counted(counts, terms);
}

ClassificationResult classify_counted(const DocumentCounts& counts, const TermsList& terms) {
  const std::optional<std::string> doctype = detect::option_value(terms, "doctype");
  const std::optional<std::string> profil = detect::option_value(terms, "profil");
  Classification classification;

  const DocType* type = nullptr;
  if (doctype == auto_choice) {
    classification.auto_type = true;
    type = best_type(counts.phrase_ends_, counts.head_size_);
  } else if (doctype) {
    const std::optional<DocTypeEntry> entry = doctype_by_key(*doctype);
    if (entry) type = entry->type;
  }

  const Profile* profile = nullptr;
  if (profil == auto_choice) {
    classification.auto_profil = true;
    profile = best_profile(counts.fields_);
    if (profile == nullptr && type != nullptr && !type->profile.empty()) {
      profile = profiles::profile_by_key(type->profile);
    }
  } else if (profil) {
    profile = profiles::profile_by_key(*profil);
  }

  if (type != nullptr) describe_type(classification, *type);
  if (profile != nullptr) describe_profile(classification, *profile);
  return {effective_terms(terms, type, profile), std::move(classification)};
}

detect::TermsList classified_terms(const detect::TermsList& terms,
                                   const Classification& classification) {
  const DocType* type = nullptr;
  if (classification.sous_type) {
    if (const std::optional<DocTypeEntry> entry = doctype_by_key(*classification.sous_type)) {
      type = entry->type;
    }
  }
  const Profile* profile = nullptr;
  if (classification.profil) profile = profiles::profile_by_key(*classification.profil);
  return effective_terms(terms, type, profile);
}

void prepare_classification() {
  key_phrases();
  profiles::prepare_field_counts();
}

}  // namespace zephane::doctypes
