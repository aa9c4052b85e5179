#include "zephane/document/analysis.h"

namespace zephane::document {

std::string_view analysis_format(document::DocumentKind kind) {
  switch (kind) {
    case document::DocumentKind::word:
      return "docx";
    case document::DocumentKind::excel:
      return "xlsx";
    case document::DocumentKind::powerpoint:
      return "pptx";
    case document::DocumentKind::text:
      return "texte";
    case document::DocumentKind::delimited:
      return "csv";
  }
  return "texte";
}

}  // namespace zephane::document
