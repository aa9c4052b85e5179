#include "pdf/masking/masking_records.h"

#include <array>

namespace zephane::pdf {

std::map<std::uint16_t, std::vector<document::Redaction>> redactions_by_page(
    std::span<const document::Redaction> redactions) {
  std::map<std::uint16_t, std::vector<document::Redaction>> by_page;
  for (const document::Redaction& redaction : redactions) {
    by_page[redaction.page].push_back(redaction);
  }
  return by_page;
}

std::string_view standard_font_name(bool serif, bool italic, bool bold) {
  // Indexed by serif × 4 + italic × 2 + bold.
  static constexpr std::array<std::string_view, 8> fonts{
      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic"};
  return fonts[(serif ? 4u : 0u) + (italic ? 2u : 0u) + (bold ? 1u : 0u)];
}

}  // namespace zephane::pdf
