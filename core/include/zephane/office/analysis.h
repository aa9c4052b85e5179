#pragma once

// The analysis of an Office, text or delimited document: its text blocks, classification,
// detections placed in the blocks, warnings and sheet views.

#include <string_view>

#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/document/document_kind.h"
#include "zephane/document/opened_input.h"
#include "zephane/result.h"

namespace zephane::office {

// The whole analysis of a document of `kind` from its bytes and the terms list the
// interface sent. Detection ids are "b{block+1}-{n}" for the engine's findings (n their
// position in the block, from 1), and "b…-c…", "b…-o…", "b…-k…", "b…-v…" for whole
// cells, sheet names, delimited fields and copies of column values; positions are
// character indexes into the block text. Fails only with the reader's message
// (read_office_document). Pure; runs on the calling thread.
Result<document::Analysis> analyse_office_document(std::string_view bytes,
                                                   document::DocumentKind kind,
                                                   const detect::TermsList& terms);

// The analysis of an Office or text input as the document intake hands it over: for a
// workbook converted from .xls or .ods, the conversion note comes first among the
// warnings, then what the conversion could not read.
Result<document::Analysis> analyse_office_input(const document::OpenedInput& input,
                                                document::DocumentKind kind,
                                                const detect::TermsList& terms);

inline constexpr std::string_view converted_workbook_note =
    "Ce classeur (.xls ou .ods) a été converti en Excel .xlsx : les valeurs, les dates et les "
    "onglets sont gardés ; la mise en forme, les formules et les graphiques ne le sont pas. Le "
    "nouveau fichier sera un .xlsx.";

// An independent copy of a detection (every string and list copied).
inline document::Detection clone_detection(const document::Detection& detection) {
  return detection;
}

}  // namespace zephane::office
