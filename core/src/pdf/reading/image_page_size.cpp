#include "pdf/reading/image_page_size.h"

#include <cmath>
#include <iterator>

namespace zephane::pdf {
namespace {

constexpr float kPointsPerPixel = 0.48f;

struct PaperMillimetres {
  int width;
  int height;
};

// Standard paper sizes in whole millimetres, width × height.
constexpr PaperMillimetres kPaperSizes[] = {
    // North American
    {216, 279},
    {140, 216},
    {203, 254},
    {216, 356},
    {127, 203},
    {216, 330},
    {279, 432},
    // ISO A, 4A0 to A10, with A4 turned
    {1682, 2378},
    {1189, 1682},
    {841, 1189},
    {594, 841},
    {420, 594},
    {297, 420},
    {210, 297},
    {297, 210},
    {148, 210},
    {105, 148},
    {74, 105},
    {52, 74},
    {37, 52},
    {26, 37},
    // ISO B, B0 to B10
    {1000, 1414},
    {707, 1000},
    {500, 707},
    {353, 500},
    {250, 353},
    {176, 250},
    {125, 176},
    {88, 125},
    {62, 88},
    {44, 62},
    {31, 44},
    // ISO C, C0 to C10
    {917, 1297},
    {648, 917},
    {458, 648},
    {324, 458},
    {229, 324},
    {162, 229},
    {114, 162},
    {81, 114},
    {57, 81},
    {40, 57},
    {28, 40},
    // other
    {330, 483},
    {432, 559},
    {559, 864},
    {864, 1118},
    {229, 305},
    {305, 457},
    {457, 610},
    {610, 914},
    {762, 1067},
};
static_assert(std::size(kPaperSizes) == 52);

// Single precision throughout, in this order, so sizes near a row boundary fall on the
// same side every time.
float whole_millimetres(float points) { return std::trunc(((points / 72.0f) * 2.54f) * 10.0f); }

float points_of(float millimetres) { return ((millimetres / 10.0f) / 2.54f) * 72.0f; }

bool is_paper_size(float width_mm, float height_mm) {
  for (const PaperMillimetres& paper : kPaperSizes)
    if (static_cast<float>(paper.width) == width_mm &&
        static_cast<float>(paper.height) == height_mm)
      return true;
  return false;
}

}  // namespace

ImagePageSize image_page_size(std::uint32_t width_pixels, std::uint32_t height_pixels) {
  ImagePageSize size;
  size.picture_width = static_cast<float>(width_pixels) * kPointsPerPixel;
  size.picture_height = static_cast<float>(height_pixels) * kPointsPerPixel;
  size.page_width = size.picture_width;
  size.page_height = size.picture_height;
  const float width_mm = whole_millimetres(size.picture_width);
  const float height_mm = whole_millimetres(size.picture_height);
  // A row matched turned gives its height to the page's width: the same numbers.
  if (is_paper_size(width_mm, height_mm) || is_paper_size(height_mm, width_mm)) {
    size.page_width = points_of(width_mm);
    size.page_height = points_of(height_mm);
  }
  return size;
}

}  // namespace zephane::pdf
