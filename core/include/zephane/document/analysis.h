#pragma once

// The result of analysing one document, as the library hands it to its callers and the
// application sends it, unchanged, to the interface. Members are declared in the order
// of their JSON form (analysis_json.h).
//
// Two geometries meet here: a `Rect` has its origin at the page's top left with y
// growing downwards; a `Box` keeps the PDF origin at the bottom left.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/doctypes/classification.h"
#include "zephane/document/document_kind.h"
#include "zephane/document/optional_text.h"
#include "zephane/document/sheet_view.h"
#include "zephane/document/text_block.h"

namespace zephane::document {

// A rectangle in PDF points on the displayed page, origin at the bottom left:
// left, bottom, right, top.
using Box = std::array<float, 4>;

// A rectangle in PDF points, origin at the page's top left, y downwards.
struct Rect {
  float x = 0;  // left edge
  float y = 0;  // top edge: page height minus the PDF top
  float w = 0;
  float h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One page of a PDF (or of the one-page PDF made from a picture).
struct PageInfo {
  std::uint16_t index = 0;  // from 0
  float width = 0;          // points
  float height = 0;
  std::uint64_t char_count = 0;   // characters the engine did not generate, blank ones included
  std::uint64_t image_count = 0;  // top-level image objects
  bool ocr = false;               // the characters come from OCR
  friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

// One finding placed in a document.
struct Detection {
  std::string id{};        // unique in the document: "p3-7" on a PDF page, "b2-…" in a block
  std::uint16_t page = 0;  // from 0; 0 for Office and text documents
  // Character range, end exclusive: indexes into the page's characters on a PDF page,
  // character positions in the block text for Office and text documents.
  std::uint64_t char_start = 0;
  std::uint64_t char_end = 0;
  std::string text{};
  detect::Category category = detect::Category::personne;
  std::string_view category_label{};  // "Nom de personne": category_label's, never freed
  std::string reason{};
  std::string key{};                     // entity key: prefix, ":" and the normalised value
  std::vector<Rect> rects{};             // one per run of boxed characters on a line; PDF only
  bool enabled = false;                  // treated by default
  std::optional<Box> area{};             // a zone drawn by the user only
  std::vector<Box> boxes{};              // the `rects` again on a page read by OCR, else empty
  bool ocr = false;                      // lies on a page read by OCR
  std::optional<std::uint32_t> block{};  // Office and text documents: the text block
  OptionalText cell{};                   // a spreadsheet cell's reference
  OptionalText general{};                // the generalised replacement of a cell
  friend bool operator==(const Detection&, const Detection&) = default;
};

struct Analysis {
  std::vector<PageInfo> pages{};  // empty for Office and text documents
  // For a PDF: in page order, by increasing char_start within a page, never overlapping
  // within a page.
  std::vector<Detection> detections{};
  std::vector<std::string> warnings{};     // in the order they were added
  std::vector<std::uint16_t> ocr_pages{};  // pages read by OCR, ascending
  std::string format{};             // "pdf", "image", or analysis_format of the document kind
  std::vector<TextBlock> blocks{};  // Office and text documents only
  doctypes::Classification classification{};
  std::vector<SheetView> sheets{};  // workbooks and delimited files only
  friend bool operator==(const Analysis&, const Analysis&) = default;
};

inline constexpr std::string_view pdf_analysis_format = "pdf";
inline constexpr std::string_view image_analysis_format = "image";

// The `format` of an Office or text document: "docx", "xlsx" (converted workbooks
// included), "pptx", "texte" (text, Markdown and the other text files) or "csv" (CSV and
// TSV). Pure.
std::string_view analysis_format(DocumentKind kind);

}  // namespace zephane::document
