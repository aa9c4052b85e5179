#pragma once

// The page that a picture opened as a document is placed on.

#include <cstdint>

namespace zephane::pdf {

// Sizes in PDF points. The picture is drawn at 0.48 point per pixel (150 pixels per inch)
// from the page's bottom-left corner; the page takes the standard paper size whose whole
// millimetres equal the picture's (either way round), otherwise the picture's own size.
struct ImagePageSize {
  float picture_width = 0;
  float picture_height = 0;
  float page_width = 0;
  float page_height = 0;
};

ImagePageSize image_page_size(std::uint32_t width_pixels, std::uint32_t height_pixels);

}  // namespace zephane::pdf
