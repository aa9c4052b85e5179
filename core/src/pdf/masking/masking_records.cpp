/*
 * Puts redactions in page order, copying them only when needed, and picks a standard font name
 * from three style flags.
 */
#include "pdf/masking/masking_records.h"

#include <algorithm>
#include <array>

namespace zephane::pdf {

// The result views either the caller's list or `copy`, so both must outlive it.
std::span<const document::Redaction> in_page_order(std::span<const document::Redaction> redactions,
                                                   std::vector<document::Redaction>& copy) {
  const auto by_page = [](const document::Redaction& a, const document::Redaction& b) {
    return a.page < b.page;
  };
  if (std::ranges::is_sorted(redactions, by_page)) return redactions;
  copy.assign(redactions.begin(), redactions.end());
  // Stable, so pages 2, 1, 2 become 1, 2, 2 with the two of page 2 still in list order.
  std::ranges::stable_sort(copy, by_page);
  return copy;
}

std::string_view standard_font_name(bool serif, bool italic, bool bold) {
  // Indexed by serif × 4 + italic × 2 + bold.
  static constexpr std::array<std::string_view, 8> fonts{
      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic"};
  // Serif and bold give 4 + 0 + 1 = 5, "Times-Bold".
  return fonts[(serif ? 4u : 0u) + (italic ? 2u : 0u) + (bold ? 1u : 0u)];
}

}  // namespace zephane::pdf
