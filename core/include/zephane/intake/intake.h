#pragma once

// The single entrance of documents: an input file chosen by its extension, read whole,
// and delivered as the bytes every later step works on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/document/document_kind.h"
#include "zephane/document/opened_input.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::intake {

// Files larger than this are refused before they are read.
inline constexpr std::uintmax_t max_input_size = std::uintmax_t{2} << 30;

// The extension of the path's last component, lower-cased (full Unicode): the text after
// its last ".". Empty for a component without ".", whose only "." is its first character
// (".profil"), equal to "..", not valid UTF-8, or for a path without a last component.
std::string input_extension(const std::filesystem::path& path);

// The kind named by `extension` (without the dot), compared exactly after full Unicode
// lower-casing: "DOCX" and "Docm" are Word, "TSV" is delimited; ".docx", "docx " and
// "pdf" have no kind. Pure; any thread.
std::optional<document::DocumentKind> document_kind_from_extension(std::string_view extension);

// The whole content of a regular file. Errors: "Lecture impossible : " and the cause; a
// file larger than max_input_size is refused with its own message. Any thread.
Result<std::string> read_input_file(const std::filesystem::path& path);

// Opens an input by its extension: PDF; Word, Excel, PowerPoint, text and delimited
// files; pictures (PNG, JPEG, TIFF, WebP, BMP), made into a one-page PDF; .xls and .ods
// workbooks, converted to .xlsx. A refused extension gives its message without the file
// being read. The engine is used only for pictures; the caller holds it.
Result<document::OpenedInput> open_input(pdf::PdfEngine& engine, const std::filesystem::path& path);

// The analysis of the input by its kind: a PDF as it is; a picture as its one-page PDF,
// with format "image" and warnings about the picture rather than pages; an Office or
// text document by the Office analysis, with the conversion note first for a converted
// workbook. Errors: those of the PDF and Office analyses, unchanged; nothing of a failed
// analysis is kept. The caller holds the engine.
Result<document::Analysis> analyse_document(pdf::PdfEngine& engine,
                                            const document::OpenedInput& input,
                                            const detect::TermsList& terms);

}  // namespace zephane::intake
