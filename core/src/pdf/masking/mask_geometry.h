#pragma once

// Where the masks of a page go: the rectangles to cover for its redactions, the
// rectangle each mask is drawn over, and the areas whose image pixels are painted.

#include <array>
#include <span>
#include <vector>

#include "pdf/masking/masking_records.h"
#include "zephane/document/redaction.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

// The items of a page's redactions, in their order; for each: one per line rectangle of
// its character range (span_rects), anchored at the line's first character; one for its
// drawn area; one per OCR box. The first item of each of these three sources carries the
// redaction's label. Pure.
std::vector<MaskItem> make_mask_items(std::span<const document::Redaction> page_redactions,
                                      const std::vector<PageChar>& chars);

// The item's rectangle widened by 0.5 point on every side for a text line (an item
// with an anchor), 1.2 for a drawn zone or an OCR box, left below right and bottom
// below top. Pure.
document::Box drawn_rect(const MaskItem& item);

// Each item's rectangle widened by 0.6 point on every side: every image pixel under one
// of them is painted. Pure.
std::vector<document::Box> image_areas(std::span<const MaskItem> items);

}  // namespace zephane::pdf
