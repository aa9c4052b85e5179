/*
 * Maps each document kind the switch handles to a fixed format string, and falls back to "texte"
 * for a value no case matches.
 */
#include "zephane/pdf/analysis.h"

namespace zephane::pdf {

std::string_view analysis_format(office::DocumentKind kind) {
  switch (kind) {
    case office::DocumentKind::word:
      return "docx";
    case office::DocumentKind::excel:
      return "xlsx";
    case office::DocumentKind::powerpoint:
      return "pptx";
    case office::DocumentKind::text:
      return "texte";
    case office::DocumentKind::delimited:
      return "csv";
  }
  return "texte";
}

}  // namespace zephane::pdf
