/*
 * Turns scanned lines of words into page characters, and works out the size at which a page is
 * rendered. Word boxes are fractions of the page with y growing upwards, and are scaled by the
 * page's width and height. Each word's box is shared out among its characters by estimated width,
 * since only the word's edges are given. ocr_characters keeps the order it receives, so any
 * sorting with in_reading_order has to come before it.
 */
#include "pdf/ocr/ocr_layout.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <numeric>
#include <string_view>

#include "zephane/pdf/page_ocr.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

constexpr float pixels_per_inch = 250;
constexpr float min_render_width = 1200;
constexpr float max_render_width = 3000;
// A fraction of the page height, like the tops it is compared with: about 4.2 points on a page 842
// points high.
constexpr float same_line_tolerance = 0.005f;

PageChar generated_char(std::string_view text) {
  PageChar c;
  c.text = std::string(text);
  c.generated = true;
  return c;
}

void append_word(std::vector<PageChar>& chars, const ScannedWord& word, float page_width,
                 float page_height) {
  const float left = word.left * page_width;
  const float bottom = word.bottom * page_height;
  const float right = word.right * page_width;
  const float top = word.top * page_height;
  const float width = right - left;
  const float font_size = (top - bottom) * 0.8f;

  struct Piece {
    std::string_view text;
    float weight;
  };
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < word.text.size();) {
    const text::DecodedChar d = text::decode_at(word.text, i);
    pieces.push_back(
        {std::string_view(word.text).substr(i, d.length), ocr_char_weight(d.code_point)});
    i += d.length;
  }
  // The floor keeps the divisor above zero. It applies only to a word without characters, as the
  // smallest weight is 0.35.
  const float sum =
      std::max(std::accumulate(pieces.begin(), pieces.end(), 0.0f,
                               [](float total, const Piece& p) { return total + p.weight; }),
               0.01f);

  float before = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Each left edge comes from the running sum of weights, so neighbours meet without a gap. "Mi"
    // in a box 35 wide has weights 1.4 and 0.35: "M" takes 0 to 28 and "i" takes 28 to 35.
    const float char_left = left + width * before / sum;
    before += pieces[i].weight;
    // The last character ends exactly on the word's right edge.
    const float char_right = i + 1 == pieces.size() ? right : left + width * before / sum;
    PageChar c;
    c.text = std::string(pieces[i].text);
    c.box = document::Box{char_left, bottom, char_right, top};
    c.origin = std::array<float, 2>{char_left, bottom};
    c.font_size = font_size;
    chars.push_back(std::move(c));
  }
}

}  // namespace

float ocr_char_weight(char32_t c) {
  constexpr std::u32string_view narrow = U"!'(),.:;I[]ijl|\u2019";
  constexpr std::u32string_view slim = U"-/1frt";
  constexpr std::u32string_view wide = U"MWmw@";
  if (narrow.find(c) != std::u32string_view::npos) return 0.35f;
  if (slim.find(c) != std::u32string_view::npos) return 0.6f;
  if (wide.find(c) != std::u32string_view::npos) return 1.4f;
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && text::is_upper(c))) return 1.2f;
  return 1.0f;
}

std::optional<RenderSize> ocr_render_size(float page_width, float page_height) {
  // Written as a negated condition so that NaN, which fails every comparison, is refused along
  // with zero and negative sizes.
  if (!(page_width > 0 && page_height > 0 && std::isfinite(page_width) &&
        std::isfinite(page_height))) {
    return std::nullopt;
  }
  const float wanted = page_width / 72 * pixels_per_inch;
  // A page 595 by 842 points wants 2065.97 pixels across and gets 2065; the same scale gives a
  // height of 2922. The limits bear on the width alone, and the height follows in proportion.
  const float width = std::trunc(std::min(max_render_width, std::max(min_render_width, wanted)));
  const float scale = width / page_width;
  return RenderSize{std::round(page_width * scale), std::round(page_height * scale)};
}

std::vector<ScannedLine> in_reading_order(std::vector<ScannedLine> lines) {
  struct Entry {
    float top;
    float left;
    std::size_t band;
  };
  // A line without words has no position; NaN marks it, and both sorts place such lines last.
  constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
  std::vector<Entry> entries;
  entries.reserve(lines.size());
  for (const ScannedLine& line : lines) {
    const bool empty = line.words.empty();
    entries.push_back({empty ? not_a_number : line.words.front().top,
                       empty ? not_a_number : line.words.front().left, 0});
  }

  // Bands from the top: a line joins the band of the highest line above it while it lies
  // within the tolerance of that line's top.
  std::vector<std::size_t> from_top(lines.size());
  std::iota(from_top.begin(), from_top.end(), std::size_t{0});
  // Bands are fixed in a pass of their own because "within the tolerance" is not transitive, and a
  // sort comparing tops that way would have no consistent order.
  std::stable_sort(from_top.begin(), from_top.end(), [&](std::size_t a, std::size_t b) {
    const float ta = entries[a].top, tb = entries[b].top;
    if (std::isnan(tb)) return !std::isnan(ta);
    return !std::isnan(ta) && ta > tb;
  });
  std::size_t band = 0;
  float band_top = not_a_number;
  for (const std::size_t i : from_top) {
    const float top = entries[i].top;
    if (std::isnan(top)) {
      entries[i].band = std::numeric_limits<std::size_t>::max();
      continue;
    }
    // The distance is taken from the band's first line, not from the previous one, so bands cannot
    // drift down the page. Tops of 0.900, 0.896 and 0.893 give two bands: the third lies 0.007
    // below the first.
    if (std::isnan(band_top) || band_top - top > same_line_tolerance) {
      band_top = top;
      ++band;
    }
    entries[i].band = band;
  }

  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (entries[a].band != entries[b].band) return entries[a].band < entries[b].band;
    // strong_order ranks NaN too, where a plain "<" would not give the sort a valid order. Equal
    // positions keep their incoming order.
    return std::strong_order(entries[a].left, entries[b].left) < 0;
  });
  std::vector<ScannedLine> sorted;
  sorted.reserve(lines.size());
  for (const std::size_t i : order) sorted.push_back(std::move(lines[i]));
  return sorted;
}

std::vector<PageChar> ocr_characters(const std::vector<ScannedLine>& lines, float page_width,
                                     float page_height) {
  std::vector<PageChar> chars;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    // The break goes between lines, with none after the last. A line without words still gets its
    // own, and so leaves an empty line in the text.
    if (l > 0) {
      chars.push_back(generated_char("\r"));
      chars.push_back(generated_char("\n"));
    }
    for (std::size_t w = 0; w < lines[l].words.size(); ++w) {
      if (w > 0) chars.push_back(generated_char(" "));
      append_word(chars, lines[l].words[w], page_width, page_height);
    }
  }
  return chars;
}

}  // namespace zephane::pdf
