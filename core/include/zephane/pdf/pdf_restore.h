#pragma once

// Putting the real values of a correspondence table back into a PDF that the
// pseudonymising writer produced. Must be called while the caller holds the engine
// (acquire_engine).

#include <string_view>
#include <vector>

#include "zephane/pdf/engine.h"
#include "zephane/result.h"
#include "zephane/table/restore.h"
#include "zephane/table/table.h"

namespace zephane::pdf {

// The font that draws the values holding a character outside Windows-1252, embedded in
// the output (fonts-dejavu-core).
inline constexpr std::string_view unicode_value_font_file =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A new PDF of every page in which each text object that is exactly a label of the
// table (its pseudonym in upper case, byte for byte) gives way to the label's longest
// value: the label's glyphs are dropped, the light label box stays, and the value is
// drawn at the label's origin along its baseline, at the label's size (at least 4) or
// smaller to fit the box that holds the label's middle (its width less 2 points, at
// least 4; never below size 3), in Helvetica, or in the Unicode font when it holds a
// character outside Windows-1252. Labels the table lacks stay and are listed in
// `unknown`; a label whose value has a character no font here can draw stays and is
// listed in `undrawn`, not counted. Errors: open_pdf_bytes' messages unchanged, else
// engine_step_error's for the step that failed; nothing is produced then.
Result<table::RestoredFile> regenerate_pdf(PdfEngine& engine, std::string_view bytes,
                                           const std::vector<table::Correspondence>& entries);

}  // namespace zephane::pdf
