/*
 * Straightens the picture first and looks for lines after, so that the rules, the erased pixels
 * and the picture left for recognition all share the straightened page.
 */
#include "pdf/ocr/picture_preparation.h"

#include <cstddef>
#include <optional>

#include "pdf/ocr/line_erasing.h"
#include "pdf/ocr/page_skew.h"
#include "pdf/ocr/ruling_lines.h"

namespace zephane::pdf {

PreparedPicture prepare_for_recognition(image::RgbImage& picture, float page_width,
                                        float page_height) {
  PreparedPicture prepared;
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() < std::size_t{picture.width} * picture.height * 3) {
    return prepared;
  }
  std::optional<PictureInk> ink(std::in_place, picture);
  prepared.skew = picture_skew(*ink);
  if (prepared.skew != 0) {
    // The ink refers to `picture` and keeps grounds read from its old pixels, so it is dropped
    // before they are replaced and read anew afterwards.
    ink.reset();
    picture = straightened(picture, prepared.skew);
    ink.emplace(picture);
  }
  const std::vector<DrawnLine> lines = ruling_lines(*ink, page_width, page_height);
  ink.reset();
  prepared.rules = in_points(lines, picture, page_width, page_height);
  erase_lines(picture, lines);
  return prepared;
}

}  // namespace zephane::pdf
