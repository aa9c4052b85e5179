#pragma once

// The export of one document: from the opened input and the detections chosen by the
// user to the bytes of its masked or pseudonymised copy, verified. Nothing is written to
// disk here: the caller decides from the verification whether to write the bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/document/redaction.h"
#include "zephane/export/pseudonyms.h"
#include "zephane/export/verification.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"
#include "zephane/table/table.h"

namespace zephane::exporting {

// What the export derives from the detections before any writer runs.
struct ExportPlan {
  std::vector<document::Redaction> redactions{};  // one per treated detection, in their order
  std::vector<SearchText> search_texts{};         // verification_candidates of the export
  std::vector<table::Correspondence> correspondences{};  // of this document alone
  std::vector<std::uint16_t> ocr_pages{};  // pages with a treated OCR detection, ascending
  friend bool operator==(const ExportPlan&, const ExportPlan&) = default;
};

struct ExportOutcome {
  // A PDF for PDF inputs, the package or text file for Office and text inputs, a PNG or
  // JPEG picture of the source's pixel size for pictures.
  std::string bytes;
  // For a picture: those of the one-page PDF it was rendered from.
  document::ExportReport report;
  Verification verification;
  ExportPlan plan;
};

// The error of an export whose ids name none of the document's detections: a stale
// choice must not pass for a verified export that treated nothing.
inline constexpr std::string_view no_matching_detection_message =
    "Export impossible : les données cochées ne correspondent à aucune détection du "
    "document. Relancez l'analyse puis réessayez.";

// Treats the detections whose id is in `ids` (an empty set treats nothing and still
// gives the cleaned copy): labels them through `state` (in both modes; kept there even
// when a later step fails), has the writer of the input's kind produce the copy, and
// verifies it. `terms` are the effective terms of the analysis the detections come from
// (doctypes::classified_terms): the verification searches a PDF's pages read a second way
// with them. A verification that finds values is no failure: it is in the outcome.
// Errors: no_matching_detection_message; the writer's, the verification's, and for a
// picture open_pdf_bytes', "Page introuvable : …", "Rendu : …", "Encodage PNG : …" or
// "Encodage JPEG : …". The caller holds the engine and has exclusive use of `state`.
Result<ExportOutcome> make_output(pdf::PdfEngine& engine, const document::OpenedInput& input,
                                  std::span<const document::Detection> detections,
                                  const detect::TermsList& terms, const DetectionIds& ids,
                                  document::ExportMode mode, PseudonymState& state);

}  // namespace zephane::exporting
