#pragma once

// The one entrance of restoring a pseudonymised file: the restorer chosen by the file's
// extension.

#include <filesystem>
#include <string_view>
#include <vector>

#include "zephane/pdf/engine.h"
#include "zephane/result.h"
#include "zephane/table/restore.h"
#include "zephane/table/table.h"

namespace zephane::exporting {

// Refusal of a picture, whose pixels the export erased.
inline constexpr std::string_view image_restore_message =
    "Une image pseudonymisée ne peut pas être restaurée : les pixels d'origine ont été "
    "effacés. Gardez l'image d'origine.";
// Refusal of any other extension.
inline constexpr std::string_view restorable_formats_message =
    "Formats restaurables : PDF, .docx, .xlsx, .pptx, .txt, .csv, .md.";

// Reads the file whole, then restores it by its extension (lower-cased): a PDF with
// regenerate_pdf; Word, Excel and PowerPoint packages (macro-enabled ones too), text and
// delimited files with restore_office_file; pictures and every other extension are
// refused with the messages above. Errors: "Lecture impossible : " and the cause (a
// missing file is reported so whatever its extension), the refusals, or the restorer's
// own. The engine is used for PDF files only; the caller holds it.
Result<table::RestoredFile> restore_file(pdf::PdfEngine& engine, const std::filesystem::path& path,
                                         const std::vector<table::Correspondence>& entries);

}  // namespace zephane::exporting
