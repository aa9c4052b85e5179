#include "pdf/ocr/page_skew.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "pdf/ocr/picture_ink.h"

namespace zephane::pdf {

namespace {

constexpr float degree = std::numbers::pi_v<float> / 180;
// The leans tried: within `max_skew`, by `coarse_step`, then by `fine_step` around the best.
constexpr float max_skew = 3 * degree;
constexpr float coarse_step = 0.1f * degree;
constexpr float fine_step = 0.01f * degree;
// A picture leaning less is read as it is: its lines drift by a pixel or two over a page.
constexpr float min_skew = 0.15f * degree;
// How much sharper the rows of ink must stand at the lean than upright for it to count, so
// that a picture without lines (a photograph) is never turned.
constexpr double min_gain = 1.02;
// The ink is looked at every `sample` pixels along and down, enough for a line's thinnest
// border; at most `max_points` points of it.
constexpr int sample = 2;
constexpr std::size_t max_points = std::size_t{1} << 21;
constexpr std::size_t min_points = 500;
constexpr std::size_t coarse_points = 4;

struct Point {
  std::int32_t x, y;
};

std::vector<Point> ink_points(const PictureInk& ink) {
  std::vector<Point> points;
  const int wide = (ink.width() + sample - 1) / sample;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(wide));
  for (int y = 0; y < ink.height(); y += sample) {
    ink.ink_row(y, row.data(), sample);
    for (int x = 0; x < wide; ++x) {
      if (row[static_cast<std::size_t>(x)] != 0) points.push_back({x, y / sample});
    }
  }
  if (points.size() > max_points) {
    // A picture mostly of ink: every n-th point still shows how its rows lean.
    const std::size_t every = points.size() / max_points + 1;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); i += every) points[kept++] = points[i];
    points.resize(kept);
  }
  return points;
}

// How sharply the points stand in rows once leant back by `skew`: the sum of the squares
// of the counts of each row.
double sharpness(const std::vector<Point>& points, float skew, int width, int height,
                 std::vector<std::uint32_t>& rows) {
  const float slope = std::tan(skew);
  const int reach = static_cast<int>(std::ceil(std::fabs(slope) * static_cast<float>(width)));
  rows.assign(static_cast<std::size_t>(height + 2 * reach + 1), 0);
  // Rounded to the nearest row, the rows counted from `reach` above the picture.
  const float shift = static_cast<float>(reach) + 0.5f;
  for (const Point& p : points) {
    const float row = static_cast<float>(p.y) - static_cast<float>(p.x) * slope + shift;
    ++rows[static_cast<std::size_t>(row)];
  }
  double sum = 0;
  for (const std::uint32_t count : rows) sum += static_cast<double>(count) * count;
  return sum;
}

}  // namespace

float picture_skew(const PictureInk& ink) {
  const std::vector<Point> points = ink_points(ink);
  if (points.size() < min_points) return 0;
  const int width = ink.width() / sample + 1;
  const int height = ink.height() / sample + 1;
  // The coarse leans are told apart by a quarter of the points.
  std::vector<Point> some;
  for (std::size_t i = 0; i < points.size(); i += coarse_points) some.push_back(points[i]);
  std::vector<std::uint32_t> rows;
  const auto best_within = [&](const std::vector<Point>& of, float from, float to, float step) {
    float best = 0;
    double best_sharpness = -1;
    for (float skew = from; skew <= to + step / 2; skew += step) {
      const double s = sharpness(of, skew, width, height, rows);
      if (s > best_sharpness) {
        best_sharpness = s;
        best = skew;
      }
    }
    return best;
  };
  const float coarse = best_within(some, -max_skew, max_skew, coarse_step);
  const float skew = best_within(points, coarse - coarse_step, coarse + coarse_step, fine_step);
  if (std::fabs(skew) < min_skew) return 0;
  const double gain = sharpness(points, skew, width, height, rows) /
                      std::max(1.0, sharpness(points, 0, width, height, rows));
  return gain >= min_gain ? skew : 0;
}

image::RgbImage straightened(const image::RgbImage& picture, float skew) {
  const int width = static_cast<int>(picture.width), height = static_cast<int>(picture.height);
  image::RgbImage out{picture.width, picture.height,
                      std::vector<std::uint8_t>(picture.pixels.size())};
  if (width == 0 || height == 0 ||
      picture.pixels.size() < std::size_t{picture.width} * picture.height * 3) {
    return out;
  }
  // Positions in the picture in 1/65536 of a pixel, the weights of the four pixels around
  // one in 1/256.
  constexpr float unit = 65536;
  const auto fixed = [&](float value) {
    return static_cast<std::int64_t>(std::lround(value * unit));
  };
  const float c = std::cos(skew), s = std::sin(skew);
  const float cx = static_cast<float>(width - 1) / 2, cy = static_cast<float>(height - 1) / 2;
  const std::int64_t step_x = fixed(c), step_y = fixed(s);
  const auto row_bytes = static_cast<std::size_t>(width) * 3;
  std::uint8_t* to = out.pixels.data();
  for (int y = 0; y < height; ++y) {
    const float dy = static_cast<float>(y) - cy;
    // Where this row's first pixel comes from; each next one is a step along.
    std::int64_t sx = fixed(cx - c * cx - s * dy), sy = fixed(cy - s * cx + c * dy);
    for (int x = 0; x < width; ++x, sx += step_x, sy += step_y, to += 3) {
      const std::int64_t x0 = sx >> 16, y0 = sy >> 16;
      const auto ax = static_cast<std::uint32_t>((sx >> 8) & 0xff);
      const auto ay = static_cast<std::uint32_t>((sy >> 8) & 0xff);
      // Past the edges, the nearest edge's pixels.
      const auto column = [&](std::int64_t at) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(at, 0, width - 1)) * 3;
      };
      const auto row = [&](std::int64_t at) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(at, 0, height - 1)) * row_bytes;
      };
      const std::uint8_t* top = picture.pixels.data() + row(y0);
      const std::uint8_t* bottom = picture.pixels.data() + row(y0 + 1);
      const std::size_t left = column(x0), right = column(x0 + 1);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t upper = top[left + k] * (256 - ax) + top[right + k] * ax;
        const std::uint32_t lower = bottom[left + k] * (256 - ax) + bottom[right + k] * ax;
        to[k] = static_cast<std::uint8_t>((upper * (256 - ay) + lower * ay + 32768) >> 16);
      }
    }
  }
  return out;
}

void turn_back(std::vector<PageChar>& chars, float skew, float page_width, float page_height) {
  // On the page, y up, the picture's lean down to the right turns the other way.
  const float c = std::cos(skew), s = std::sin(skew);
  const float cx = page_width / 2, cy = page_height / 2;
  for (PageChar& ch : chars) {
    if (!ch.box) continue;
    const auto [left, bottom, right, top] = *ch.box;
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const float x : {left, right}) {
      for (const float y : {bottom, top}) {
        const float dx = x - cx, dy = y - cy;
        const float px = cx + c * dx + s * dy, py = cy - s * dx + c * dy;
        min_x = std::min(min_x, px);
        max_x = std::max(max_x, px);
        min_y = std::min(min_y, py);
        max_y = std::max(max_y, py);
      }
    }
    ch.box = document::Box{min_x, min_y, max_x, max_y};
    ch.origin = std::array<float, 2>{min_x, min_y};
  }
}

}  // namespace zephane::pdf
