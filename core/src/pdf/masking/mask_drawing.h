#pragma once

// What the reader of a masked page sees in place of the hidden data: black blocks, or
// light boxes holding the pseudonym labels, drawn over everything else on the page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/masking/label_layout.h"
#include "pdf/masking/masking_records.h"
#include "zephane/document/redaction.h"
#include "zephane/pdf/page_char.h"
#include "zephane/result.h"

namespace zephane::pdf {

// Fill colours, packed as pack_rgba does. Restoring a PDF finds label boxes by their fill.
inline constexpr std::uint32_t mask_colour = opaque_black;
inline constexpr std::uint32_t label_box_colour = pack_rgba(232, 236, 244, 255);
inline constexpr std::uint32_t label_text_colour = pack_rgba(30, 50, 110, 255);

// The content operators, in points on the displayed page, that draw each item in order
// over its drawn rectangle: in `masquer` mode a black block; in `pseudonymiser` mode a
// label box, with the item's label over it when it has one, in label_font_name named
// /F0. Errors: the measure's.
Result<std::string> mask_overlay(std::span<const MaskItem> items,
                                 const std::vector<PageChar>& chars, document::ExportMode mode,
                                 const LabelMeasure& measure);

}  // namespace zephane::pdf
