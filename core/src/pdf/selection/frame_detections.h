#pragma once

// The selections a drag or a drawn frame makes over the characters of one page. Pure;
// any thread.

#include <string>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/pdf/frame_selection.h"
#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

// The selections of `request` over the characters of its page, which OCR read when
// `ocr` is set, on a page `page_height` points tall as displayed; ids empty.
std::vector<document::Detection> frame_selections(const std::vector<PageChar>& chars, bool ocr,
                                                  float page_height, const FrameRequest& request);

// A length in points written without decimals: the nearest whole number, a half going to
// the even one; never "-0".
std::string whole_points(float value);

}  // namespace zephane::pdf
