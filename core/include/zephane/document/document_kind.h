#pragma once

// The family of an Office or text input.

#include <cstdint>
#include <string_view>

namespace zephane::document {

enum class DocumentKind : std::uint8_t {
  word = 0,        // docx, docm
  excel = 1,       // xlsx, xlsm, and workbooks converted from xls or ods
  powerpoint = 2,  // pptx, pptm
  text = 3,        // txt, md, xml, htm, html, json
  delimited = 4,   // csv, tsv
};

inline bool is_package_kind(DocumentKind kind) {
  return kind == DocumentKind::word || kind == DocumentKind::excel ||
         kind == DocumentKind::powerpoint;
}

}  // namespace zephane::document
