#include "pdf/ocr/ruling_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pdf/ocr/picture_ink.h"

namespace zephane::pdf {

namespace {

constexpr float min_length_points = 15;
constexpr float max_thickness_points = 4;
constexpr int min_length_to_thickness = 20;
// The share of a line's length along which each side must be the ground: text may touch
// it and other lines cross it, but a gap between letters printed light on dark has their
// ink beside it only for their height.
constexpr float min_ground_beside = 0.75f;
// Pixels off a line where its sides are read, past the blur of its edges.
constexpr int side_offset = 2;
// Pixels a run's ends may move from one row (or column) of a line to the next.
constexpr int end_tolerance = 2;
// Runs are read on bands of this many rows (columns), ink in any of them counting: a line
// whose picture was turned straight, or that still leans by a pixel, is blurred over two
// or three rows, its ink passing from one to the next along its length.
constexpr int band = 3;
constexpr int min_inked_share = 4;

// A run of ink along one row (or column): `at` is the row, [from, to) the pixels.
struct Run {
  int at;
  int from, to;
};

// Runs on consecutive rows whose ends keep in place: one line, from row first.at to last_at.
struct Line {
  Run first;
  int last_at;
  int from, to;
};

bool continues(const Line& line, const Run& run) {
  return run.at == line.last_at + 1 && std::abs(run.from - line.from) <= end_tolerance &&
         std::abs(run.to - line.to) <= end_tolerance;
}

// Lines of runs given row after row (each row's runs in order); `done` gets each line
// that a row no longer continues, and every line left at the end.
template <typename Done>
class LineMaker {
 public:
  explicit LineMaker(Done done) : done_(std::move(done)) {}

  void add(const Run& run) {
    for (Line& line : open_) {
      if (continues(line, run)) {
        line.last_at = run.at;
        line.from = std::min(line.from, run.from);
        line.to = std::max(line.to, run.to);
        return;
      }
    }
    open_.push_back({run, run.at, run.from, run.to});
  }

  // Closes the lines that no run of row `at` or later can continue.
  void close_before(int at) {
    std::erase_if(open_, [&](const Line& line) {
      if (line.last_at + 1 >= at) return false;
      done_(line);
      return true;
    });
  }

  void finish() {
    for (const Line& line : open_) done_(line);
    open_.clear();
  }

 private:
  Done done_;
  std::vector<Line> open_;
};

// The share of the pixels of row `at` (a column when not `across`) from `from` to `to` that
// are the ground the line is drawn on, `dark_ground` or not; a row outside the picture is
// all ground.
float ground_share(const PictureInk& ink, bool across, bool dark_ground, int at, int from, int to) {
  if (at < 0 || at >= (across ? ink.height() : ink.width())) return 1;
  int ground = 0;
  for (int i = from; i < to; ++i) {
    ground += (across ? ink.ink_on(dark_ground, i, at) : ink.ink_on(dark_ground, at, i)) ? 0 : 1;
  }
  return static_cast<float>(ground) / static_cast<float>(std::max(1, to - from));
}

// The rows (columns when not `across`) that `line`'s bands cover, without those that hold
// little of its ink, which the bands of the rows beside it brought in: a row of the line
// holds ink along a quarter of it at least, where a line across it holds a few pixels.
DrawnLine inked_part(const PictureInk& ink, bool across, const Line& line) {
  DrawnLine drawn = across ? DrawnLine{line.from, line.first.at, line.to,
                                       std::min(ink.height(), line.last_at + band)}
                           : DrawnLine{line.first.at, line.from,
                                       std::min(ink.width(), line.last_at + band), line.to};
  const auto inked = [&](int at) {
    int count = 0;
    for (int i = line.from; i < line.to; ++i) count += (across ? ink.ink(i, at) : ink.ink(at, i));
    return count * min_inked_share >= line.to - line.from;
  };
  int& first = across ? drawn.top : drawn.left;
  int& end = across ? drawn.bottom : drawn.right;
  while (end - first > 1 && !inked(first)) ++first;
  while (end - first > 1 && !inked(end - 1)) --end;
  return drawn;
}

// Whether `drawn`, made along the rows when `across` and down the columns otherwise, is a
// line: each row (column) is `pixel_points` thick. Its sides must be of the ground it is
// drawn on, so that where the ground turns from light to dark (the edge of a dark band) the
// strip of the other ground along it is no line.
bool is_line(const PictureInk& ink, bool across, const DrawnLine& drawn, float pixel_points,
             float min_length_pixels) {
  const int from = across ? drawn.left : drawn.top, to = across ? drawn.right : drawn.bottom;
  const int first = across ? drawn.top : drawn.left, end = across ? drawn.bottom : drawn.right;
  const int length = to - from, thickness = end - first;
  if (static_cast<float>(length) < min_length_pixels ||
      static_cast<float>(thickness) * pixel_points > max_thickness_points ||
      length < min_length_to_thickness * thickness) {
    return false;
  }
  const int middle = (from + to) / 2;
  const bool dark_ground = across ? ink.dark_ground(middle, first) : ink.dark_ground(first, middle);
  return ground_share(ink, across, dark_ground, first - side_offset, from, to) >=
             min_ground_beside &&
         ground_share(ink, across, dark_ground, end - 1 + side_offset, from, to) >=
             min_ground_beside;
}

// Writes to `out` the eight bytes found at each of `from`, or-ed together.
void or_of_words(std::uint8_t* out, std::array<const std::uint8_t*, band> from) {
  std::uint64_t word = 0;
  for (const std::uint8_t* bytes : from) {
    std::uint64_t part;
    std::memcpy(&part, bytes, 8);
    word |= part;
  }
  std::memcpy(out, &word, 8);
}

// The first byte from `x` on, below `end`, that is not 0; `end` when none is. The bytes are
// read eight at a time where they are all 0.
std::size_t next_set(const std::uint8_t* bytes, std::size_t x, std::size_t end) {
  for (std::uint64_t word = 0; x + 8 <= end; x += 8) {
    std::memcpy(&word, bytes + x, 8);
    if (word != 0) break;
  }
  while (x < end && bytes[x] == 0) ++x;
  return x;
}

// The first place from `x` on, below `end`, where `now` and `before` differ; `end` when none.
std::size_t next_change(const std::uint8_t* now, const std::uint8_t* before, std::size_t x,
                        std::size_t end) {
  for (std::uint64_t a = 0, b = 0; x + 8 <= end; x += 8) {
    std::memcpy(&a, now + x, 8);
    std::memcpy(&b, before + x, 8);
    if (a != b) break;
  }
  while (x < end && now[x] == before[x]) ++x;
  return x;
}

// The ink of one row of the picture, a byte a pixel, the ground after it to the end of
// `row`; all ground below the picture.
void read_row(const PictureInk& ink, int y, std::vector<std::uint8_t>& row) {
  std::fill(row.begin(), row.end(), 0);
  if (y < ink.height()) ink.ink_row(y, row.data());
}

}  // namespace

std::vector<DrawnLine> ruling_lines(const PictureInk& ink, float page_width, float page_height) {
  std::vector<DrawnLine> lines;
  const int width = ink.width(), height = ink.height();
  if (width == 0 || height == 0) return lines;
  const float x_scale = page_width / static_cast<float>(width);
  const float y_scale = page_height / static_cast<float>(height);
  const float min_across = min_length_points / x_scale;
  const float min_down = min_length_points / y_scale;

  // Along the bands of rows: a line's runs lie on bands, and it is as thick as the rows of
  // its bands that hold its ink.
  LineMaker across([&](const Line& line) {
    const DrawnLine drawn = inked_part(ink, true, line);
    if (is_line(ink, true, drawn, y_scale, min_across)) lines.push_back(drawn);
  });
  // The ink of the rows of the band from row y, round, and of each band along and down it,
  // read eight bytes at a time: each holds ground up to a whole number of words, and the
  // rows two bytes more, which the bands down reach past a row's end.
  const std::size_t padded = (static_cast<std::size_t>(width) + band + 7) / 8 * 8;
  std::vector<std::vector<std::uint8_t>> rows(band, std::vector<std::uint8_t>(padded + band));
  std::vector<std::uint8_t> along(padded), down(padded), before(padded);
  // Down the bands of columns: a run is cut where a band's ink stops, row after row.
  std::vector<int> down_from(padded, -1);
  std::vector<Run> down_runs;  // at = first column of the band, [from, to) = rows
  for (int i = 0; i + 1 < band; ++i) read_row(ink, i, rows[static_cast<std::size_t>(i + 1)]);
  for (int y = 0; y <= height; ++y) {
    across.close_before(y);
    std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    read_row(ink, y + band - 1, rows.back());
    if (y < height) {
      const std::uint8_t *r0 = rows[0].data(), *r1 = rows[1].data(), *r2 = rows[2].data();
      // Eight bytes at a time: the band along is its rows one over another, the band down
      // a row with itself moved by one and two pixels.
      for (std::size_t x = 0; x < padded; x += 8) {
        or_of_words(along.data() + x, {r0 + x, r1 + x, r2 + x});
        or_of_words(down.data() + x, {r0 + x, r0 + x + 1, r0 + x + 2});
      }
    } else {
      std::fill(along.begin(), along.end(), 0);
      std::fill(down.begin(), down.end(), 0);
    }
    // Most of a page is ground, and most of its ink runs neither along nor down far: only
    // the runs along this band and the columns whose ink starts or stops here are looked at.
    for (std::size_t x = next_set(along.data(), 0, padded); x < padded;) {
      std::size_t end = x;
      while (along[end] != 0) ++end;
      if (static_cast<float>(end - x) >= min_across) {
        across.add({y, static_cast<int>(x), static_cast<int>(end)});
      }
      x = next_set(along.data(), end, padded);
    }
    for (std::size_t x = next_change(down.data(), before.data(), 0, padded); x < padded;
         x = next_change(down.data(), before.data(), x + 1, padded)) {
      int& from = down_from[x];
      if (down[x] != 0) {
        from = y;
      } else {
        if (static_cast<float>(y - from) >= min_down) {
          down_runs.push_back({static_cast<int>(x), from, y});
        }
        from = -1;
      }
    }
    std::swap(before, down);
  }
  across.finish();

  // The runs down the columns, column after column, make lines as the rows' do.
  std::sort(down_runs.begin(), down_runs.end(), [](const Run& a, const Run& b) {
    return a.at != b.at ? a.at < b.at : a.from < b.from;
  });
  LineMaker down_lines([&](const Line& line) {
    const DrawnLine drawn = inked_part(ink, false, line);
    if (is_line(ink, false, drawn, x_scale, min_down)) lines.push_back(drawn);
  });
  for (const Run& run : down_runs) {
    down_lines.close_before(run.at);
    down_lines.add(run);
  }
  down_lines.finish();
  return lines;
}

std::vector<document::Box> in_points(const std::vector<DrawnLine>& lines,
                                     const image::RgbImage& picture, float page_width,
                                     float page_height) {
  std::vector<document::Box> boxes;
  if (picture.width == 0 || picture.height == 0) return boxes;
  const float x_scale = page_width / static_cast<float>(picture.width);
  const float y_scale = page_height / static_cast<float>(picture.height);
  boxes.reserve(lines.size());
  for (const DrawnLine& line : lines) {
    boxes.push_back({static_cast<float>(line.left) * x_scale,
                     page_height - static_cast<float>(line.bottom) * y_scale,
                     static_cast<float>(line.right) * x_scale,
                     page_height - static_cast<float>(line.top) * y_scale});
  }
  return boxes;
}

}  // namespace zephane::pdf
