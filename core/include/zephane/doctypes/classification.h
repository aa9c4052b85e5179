#pragma once

// The classification of a whole document into a document type and a profession.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zephane/detect/terms.h"

namespace zephane::doctypes {

// What was decided for one document. The five type members are all present or all
// absent; so are the two profile members. Members in the order the analysis writes them.
struct Classification {
  std::optional<std::string> type_id;          // the type's domain key
  std::optional<std::string> type_label;       // the domain's label
  std::optional<std::string> sous_type;        // the type's key
  std::optional<std::string> sous_type_label;  // the type's label
  std::optional<std::string> resume;           // the type's summary
  std::optional<std::string> profil;           // the profile's key
  std::optional<std::string> profil_label;     // the profile's label
  bool auto_type = false;                      // the `doctype` option was "auto"
  bool auto_profil = false;                    // the `profil` option was "auto"
  friend bool operator==(const Classification&, const Classification&) = default;
};

struct ClassificationResult {
  // The input terms without their `doctype` and `profil` terms, followed by one term for
  // the chosen type and one for the chosen profile, when chosen.
  detect::TermsList effective_terms;
  Classification classification;
};

// Classifies a document from its whole text (pages or blocks joined by line feeds) and
// the `doctype` and `profil` options of `terms` ("auto" or a key). Never fails. Any
// thread; the first automatic profile choice compiles every profile field pattern.
ClassificationResult classify_document(std::string_view text, const detect::TermsList& terms);

// The effective terms of a document that `terms` analysed into `classification`: the
// ClassificationResult's, made again from what the classification chose. Pure.
detect::TermsList classified_terms(const detect::TermsList& terms,
                                   const Classification& classification);

// Which of the choices `terms` leave to the classification.
struct AutomaticChoices {
  bool type = false;     // the `doctype` option is "auto"
  bool profile = false;  // the `profil` option is "auto"
};
AutomaticChoices automatic_choices(const detect::TermsList& terms);

// What the automatic choices count in one unit of a document's text (a page), counted
// apart from the other units, on any thread.
class UnitCounts {
 public:
  UnitCounts() = default;
  UnitCounts(std::string_view unit, AutomaticChoices choices);

 private:
  friend class DocumentCounts;
  std::size_t folded_size_ = 0;
  std::string folded_head_;  // the folded unit's first characters, as many as a head takes
  std::vector<std::pair<std::size_t, std::size_t>> phrases_;  // found: number, first end
  std::vector<int> fields_;                                   // each field pattern's matches
};

// The counts of a document's units taken in their order: classify_counted chooses from them
// what classify_document chooses from the units' texts joined by line feeds.
class DocumentCounts {
 public:
  DocumentCounts();
  void add(UnitCounts unit);

 private:
  friend ClassificationResult classify_counted(const DocumentCounts& counts,
                                               const detect::TermsList& terms);
  std::size_t units_ = 0;
  std::size_t folded_size_ = 0;  // of the folded units joined so far
  std::size_t head_chars_ = 0;
  std::size_t head_size_ = 0;
  std::vector<std::optional<std::size_t>> phrase_ends_;  // first ends in the joined text
  std::vector<int> fields_;
};

// classify_document of the counted units' texts joined by line feeds, `terms` being those
// the units were counted for. Never fails. Any thread.
ClassificationResult classify_counted(const DocumentCounts& counts, const detect::TermsList& terms);

// Builds what the automatic choices search with, which the first of them otherwise builds,
// and what only their searches of long texts would learn: for a program that prepares its
// analyses while it starts. Any thread.
void prepare_classification();

}  // namespace zephane::doctypes
