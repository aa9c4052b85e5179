#pragma once

// The records the steps of the PDF masking writer share for the page being worked on.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/document/redaction.h"

namespace zephane::pdf {

// One rectangle to cover on the current page.
struct MaskItem {
  document::Box rect{};  // exactly as the redaction gave it; the drawing adds its own margin
  // The first character of the text line the rectangle covers; absent for rectangles
  // from a drawn area or from OCR boxes.
  std::optional<std::uint64_t> anchor{};
  // The redaction's label, carried by the first item of each of its three sources.
  std::optional<std::string> label{};
  friend bool operator==(const MaskItem&, const MaskItem&) = default;
};

// Fill colours are packed with red in the lowest byte and alpha in the highest.
constexpr std::uint32_t pack_rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                  std::uint8_t alpha) {
  return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
         static_cast<std::uint32_t>(blue) << 16 | static_cast<std::uint32_t>(alpha) << 24;
}
inline constexpr std::uint32_t opaque_black = pack_rgba(0, 0, 0, 255);

// One text object that must be rewritten without its sensitive characters.
struct TextRewrite {
  std::vector<std::uint64_t> chars{};  // its text-page character indexes, ascending
  std::uint64_t object_index = 0;      // its position in the page's objects
  std::uint32_t fill = opaque_black;   // when the engine cannot report it
  std::int8_t render_mode = -1;        // 0 to 7, or -1 when none or out of range
  friend bool operator==(const TextRewrite&, const TextRewrite&) = default;
};

// `redactions` in page order, those of a page in the order of the list: the list itself
// when it comes so (an export's does), else `copy`, made so.
std::span<const document::Redaction> in_page_order(std::span<const document::Redaction> redactions,
                                                   std::vector<document::Redaction>& copy);

// The characters of a page that something must hide, ascending, each once: each index i
// with char_start <= i < min(char_end, chars.size()) for some redaction of the page, whose
// character the engine did not generate. `chars` is the page's character list (any
// random-access list of records with a `generated` flag). Rebuild it whenever the
// characters are read again. Pure.
template <typename Chars>
requires requires(const Chars& chars, std::size_t i) {
  { chars.size() } -> std::convertible_to<std::size_t>;
  { chars[i].generated } -> std::convertible_to<bool>;
}
std::vector<std::uint64_t> sensitive_chars(std::span<const document::Redaction> page_redactions,
                                           const Chars& chars) {
  std::vector<std::uint64_t> sensitive;
  const std::uint64_t count = chars.size();
  for (const document::Redaction& redaction : page_redactions) {
    for (std::uint64_t i = redaction.char_start; i < std::min(redaction.char_end, count); ++i) {
      if (!chars[i].generated) sensitive.push_back(i);
    }
  }
  // An export's redactions come in order already.
  if (!std::is_sorted(sensitive.begin(), sensitive.end()))
    std::sort(sensitive.begin(), sensitive.end());
  sensitive.erase(std::unique(sensitive.begin(), sensitive.end()), sensitive.end());
  return sensitive;
}

// The standard PDF font for rewritten text whose first character has these flags:
// "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
// "Times-Roman", "Times-Bold", "Times-Italic" or "Times-BoldItalic". Pure.
std::string_view standard_font_name(bool serif, bool italic, bool bold);

// Labels are always drawn in this font.
inline constexpr std::string_view label_font_name = "Helvetica-Bold";

}  // namespace zephane::pdf
