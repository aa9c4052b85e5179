#pragma once

// The bytes of an opened input and what they are, as the intake delivers them to the
// analysis and the export.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "zephane/document/document_kind.h"

namespace zephane::document {

// What the bytes of an opened input are. The alternatives' indexes (0, 1, 2) are the
// numbers the analysis and the export dispatch on.
struct PdfInput {
  friend bool operator==(const PdfInput&, const PdfInput&) = default;
};
struct OfficeInput {
  DocumentKind document_kind = DocumentKind::word;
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
  // What the conversion could not read, for the analysis to tell.
  std::vector<std::string> conversion_warnings = {};
};

}  // namespace zephane::document
