#pragma once

// The margins added around the rectangles of text read by OCR.

#include "zephane/document/analysis.h"

namespace zephane::pdf {

// OCR boxes hug the letters; the margins cover what a reading slightly off leaves out,
// most on the right where the last letter tends to be cut.
inline document::Box with_ocr_margins(const document::Box& box) {
  const float h = box[3] - box[1];
  return {box[0] - 0.12f * h, box[1] - 0.1f * h, box[2] + 0.3f * h, box[3] + 0.1f * h};
}

}  // namespace zephane::pdf
