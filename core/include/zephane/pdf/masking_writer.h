#pragma once

// The masked or pseudonymised copy of a PDF. Sensitive glyphs are removed from the
// content where they stand (in forms too) and the images under the masks repainted,
// then black blocks or labelled boxes are drawn over the masks; every annotation is
// removed, and the pages are copied into a new document that carries nothing else of
// the source. Must be called while the caller holds the engine (acquire_engine).

#include <span>
#include <string>
#include <string_view>

#include "zephane/document/redaction.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

struct MaskedPdf {
  std::string bytes;
  document::ExportReport report;
};

// `redactions` in the export's order; those of a page the document lacks are ignored. A
// page after the first that cannot be loaded (one a page tree counts but the file does not
// hold) ends the copy before it, as it ends the analysis, and the report names the pages left
// out. Errors: open_pdf_bytes' messages unchanged, else engine_step_error's for the step that
// failed; nothing is produced then.
Result<MaskedPdf> write_masked_pdf(PdfEngine& engine, std::string_view bytes,
                                   std::span<const document::Redaction> redactions,
                                   document::ExportMode mode);

}  // namespace zephane::pdf
