#pragma once

// The single entrance of documents: an input file chosen by its extension, read whole,
// and delivered as the bytes every later step works on.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "zephane/office/document_kind.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf {

// What the bytes of an opened input are. The alternatives' indexes (0, 1, 2) are the
// numbers the analysis and the export dispatch on.
struct PdfInput {
  friend bool operator==(const PdfInput&, const PdfInput&) = default;
};
struct OfficeInput {
  office::DocumentKind document_kind = office::DocumentKind::word;
  friend bool operator==(const OfficeInput&, const OfficeInput&) = default;
};
// A picture turned into a one-page PDF. Its size in pixels, upright, is the size the
// export gives the picture it writes back.
struct ImageInput {
  std::uint32_t pixel_width = 0;
  std::uint32_t pixel_height = 0;
  friend bool operator==(const ImageInput&, const ImageInput&) = default;
};
using InputKind = std::variant<PdfInput, OfficeInput, ImageInput>;

struct OpenedInput {
  // The file as read; the one-page PDF made from a picture; the new .xlsx package made
  // from an .xls or .ods workbook.
  std::string bytes;
  std::string out_ext;  // extension of the produced files, lower case, without the dot
  InputKind kind;
  bool converted = false;  // bytes is a workbook converted from .xls or .ods
};

// Files larger than this are refused before they are read.
inline constexpr std::uintmax_t max_input_size = std::uintmax_t{2} << 30;

// The extension of the path's last component, lower-cased (full Unicode): the text after
// its last ".". Empty for a component without ".", whose only "." is its first character
// (".profil"), equal to "..", not valid UTF-8, or for a path without a last component.
std::string input_extension(const std::filesystem::path& path);

// The whole content of a regular file. Errors: "Lecture impossible : " and the cause; a
// file larger than max_input_size is refused with its own message. Any thread.
Result<std::string> read_input_file(const std::filesystem::path& path);

// Opens an input by its extension: PDF; Word, Excel, PowerPoint, text and delimited
// files; pictures (PNG, JPEG, TIFF, WebP, BMP), made into a one-page PDF; .xls and .ods
// workbooks, converted to .xlsx. A refused extension gives its message without the file
// being read. The engine is used only for pictures; the caller holds it.
Result<OpenedInput> open_input(PdfEngine& engine, const std::filesystem::path& path);

}  // namespace zephane::pdf
