#pragma once

// Pseudonym labels such as "[PERSONNE_1]": every detection of one entity (one entity
// key) gets the same label, within a document and across the documents that share one
// state, numbered per prefix in the order of the detections.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/analysis.h"
#include "zephane/document/redaction.h"
#include "zephane/table/table.h"

namespace zephane::exporting {

// The numbering memory. A single export uses a new state; a batch or an export of several
// documents into one table shares one, copying it before each document and putting the
// copy back when that document is not written. Copies evolve apart.
struct PseudonymState {
  std::map<std::string, std::string> labels{};      // entity key (bytes) → label
  std::map<std::string, std::uint64_t> counters{};  // prefix → labels given with it
  friend bool operator==(const PseudonymState&, const PseudonymState&) = default;
};

// Entity key → label, for the keys met in one document.
using DocumentLabels = std::map<std::string, std::string>;

// The part of `key` before its first ":" when that part is not empty and made only of
// "A"…"Z" and "_"; otherwise the category's prefix (NUMERO for `identifiant`, AJOUT for
// `terme`, TEXTE for `manuel`, …). Pure.
std::string_view pseudonym_prefix(std::string_view key, detect::Category category);

// "[" + prefix + "_" + number + "]". Pure.
std::string pseudonym_label(std::string_view prefix, std::uint64_t number);

// The labels of the treated detections of one document, given in their order: a key
// already in `state` keeps its label; a new key takes the next number of its prefix and
// is recorded in `state`. Detections with a `general` value are skipped: the generalised
// value replaces them and they use no number. Never fails.
DocumentLabels assign_labels(PseudonymState& state, std::span<const document::Detection> treated);

// One entry per label, in the order labels first appear among `treated`, with the
// category label of the detection that first brought it and the distinct values (white
// space collapsed, compared byte for byte) in order of first appearance. Detections with
// a `general` value, or whose key is not in `labels`, bring nothing. Pure.
std::vector<table::Correspondence> build_correspondences(
    std::span<const document::Detection> treated, const DocumentLabels& labels);

// The redaction of a treated detection: its range emptied when it was read by OCR, and
// its label from `labels` in pseudonymiser mode unless it has a `general` value. Pure.
document::Redaction make_redaction(const document::Detection& detection, document::ExportMode mode,
                                   const DocumentLabels& labels);

}  // namespace zephane::exporting
