#pragma once

// Pages of placed characters for the layout's tables of cases: text set at a position in a
// size, in a proportional face (each character as wide as its kind is in common faces) or in
// a monospace one (every character 0.6 em, spaces drawn as glyphs, as a listing or a printed
// text file is), with the rules and bands a page draws. A page is read as the text layer reads
// it, and its text given with "\n" where a line ends and " " where it wraps, without the
// hyphens a line's end added to the word it cut.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "letters.h"

namespace zephane::pdf::layout_testing {

// How wide a character is, in em, in a common proportional face.
inline float proportional_advance(char32_t c) {
  if (c == U' ' || c == U'i' || c == U'l' || c == U'j' || c == U'.' || c == U',' || c == U'\'' ||
      c == U':' || c == U';' || c == U'!' || c == U'|' || c == U'I') {
    return 0.28f;
  }
  if (c == U'm' || c == U'w' || c == U'M' || c == U'W' || c == U'@') return 0.85f;
  if ((c >= U'A' && c <= U'Z') || c == U'É' || c == U'È') return 0.68f;
  if (c >= U'0' && c <= U'9') return 0.55f;
  if (c == U'f' || c == U't' || c == U'r' || c == U'-' || c == U'/') return 0.35f;
  return 0.52f;
}

inline std::u32string decoded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : byte & (0xFF >> (length + 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

enum class Face { proportional, monospace };

// Text at (x, y), its baseline's left end, in points.
struct Placed {
  float x, y;
  std::string text;
};

class Page {
 public:
  explicit Page(float size = 10, Face face = Face::proportional) : size_(size), face_(face) {}

  // Draws the texts, in this order.
  Page& text(const std::vector<Placed>& texts) {
    for (const Placed& t : texts) draw(t);
    return *this;
  }
  // Lines of `text` from (x, y) down, `step` apart.
  Page& lines(float x, float y, float step, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      draw({x, y, t});
      y -= step;
    }
    return *this;
  }
  // The lines `text` takes in `width`, its words wrapped as a producer wraps them: each line
  // takes the words that fit; a "\n" starts a line.
  std::vector<std::string> wrapped(float width, std::string_view text) const {
    std::vector<std::string> out;
    std::string line;
    bool open = false;
    for (std::size_t from = 0; from <= text.size();) {
      std::size_t to = text.find_first_of(" \n", from);
      if (to == std::string_view::npos) to = text.size();
      const std::string word(text.substr(from, to - from));
      const std::string longer = open ? line + " " + word : word;
      if (open && width_of(longer) > width) {
        out.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      open = true;
      if (to == text.size() || text[to] == '\n') {
        out.push_back(line);
        open = false;
      }
      from = to + 1;
    }
    return out;
  }
  // `text` wrapped in `width` from (x, y) down, its lines `step` apart.
  Page& paragraph(float x, float y, float width, float step, std::string_view text) {
    return lines(x, y, step, wrapped(width, text));
  }
  Page& rule(float left, float bottom, float right, float top) {
    rules_.push_back({{left, bottom, right, top}});
    return *this;
  }
  Page& band(float left, float bottom, float right, float top) {
    bands_.push_back({{left, bottom, right, top}});
    return *this;
  }
  Page& sized(float width, float height) {
    page_[0] = width;
    page_[1] = height;
    return *this;
  }
  // The characters come in an order of their own, not the one the page drew them in.
  Page& placed_by_host() {
    drawn_order_ = 0;
    return *this;
  }

  // Where the text drawn so far ends, along the baseline.
  float pen() const { return pen_; }
  float width_of(std::string_view text) const {
    float width = 0;
    for (const char32_t c : decoded(text)) width += advance(c);
    return width;
  }

  // The page as the text layer reads it.
  std::string read() const {
    std::vector<std::uint8_t> separations(chars_.size());
    if (std::uint8_t* gaps = zpe_gap_separations(chars_.data(), chars_.size())) {
      separations.assign(gaps, gaps + chars_.size());
      std::free(gaps);
    }
    std::vector<std::size_t> order(chars_.size());
    const zpe_page_shapes shapes = {rules_.data(), rules_.size(),        bands_.data(),
                                    bands_.size(), {page_[0], page_[1]}, drawn_order_};
    if (!zpe_read_regions(chars_.data(), chars_.size(), separations.data(), &shapes,
                          order.data())) {
      return "(out of memory)";
    }
    std::vector<std::uint8_t> added(chars_.size());
    zpe_mark_added_hyphens(chars_.data(), chars_.size(), order.data(), separations.data(),
                           added.data());
    std::string out;
    for (const std::size_t i : order) {
      switch (separations[i]) {
        case ZPE_SEPARATE_LINE:
          out += "\n";
          break;
        case ZPE_SEPARATE_SPACE:
        case ZPE_SEPARATE_WRAP:
          out += " ";
          break;
        default:
          break;
      }
      if (!added[i]) append_utf8(out, chars_[i].out.code_point);
    }
    return out;
  }

 private:
  float advance(char32_t c) const {
    return size_ * (face_ == Face::monospace ? 0.6f : proportional_advance(c));
  }

  void draw(const Placed& t) {
    float x = t.x;
    for (const char32_t c : decoded(t.text)) {
      const float width = advance(c);
      if (c != U' ' || face_ == Face::monospace) {
        zpe_raw_char raw{};
        raw.out.code_point = static_cast<std::uint32_t>(c);
        raw.out.origin[0] = x;
        raw.out.origin[1] = t.y;
        raw.out.font_size = size_;
        raw.out.box[0] = x;
        raw.out.box[1] = t.y - 0.2f * size_;
        raw.out.box[2] = x + width;
        raw.out.box[3] = t.y + 0.8f * size_;
        raw.end[0] = x + width;
        raw.end[1] = t.y;
        raw.dir[0] = 1;
        raw.dir[1] = 0;
        chars_.push_back(raw);
      }
      x += width;
    }
    pen_ = x;
  }

  float size_;
  Face face_;
  std::vector<zpe_raw_char> chars_;
  std::vector<zpe_rule> rules_;
  std::vector<zpe_rule> bands_;
  float page_[2] = {0, 0};
  int drawn_order_ = 1;
  float pen_ = 0;
};

}  // namespace zephane::pdf::layout_testing
