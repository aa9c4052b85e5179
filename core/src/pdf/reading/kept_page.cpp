#include "pdf/reading/kept_page.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "pdf/reading/line_rects.h"
#include "pdf/reading/packed_bytes.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

// The place byte of a character: what follows it, in this order, and whether its text is
// blank.
constexpr unsigned char boxed = 0x01;
constexpr unsigned char given_left = 0x02;
constexpr unsigned char given_bottom = 0x04;
constexpr unsigned char given_right = 0x08;  // else the number of the box's width
constexpr unsigned char given_top = 0x10;
constexpr unsigned char given_angle = 0x20;
constexpr unsigned char blank = 0x40;
constexpr unsigned char given_length = 0x80;  // else a text of one byte

constexpr std::size_t max_widths = 255;

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// Coordinates are kept as their bits, so that a box comes back exactly. A box's width is
// the difference of its right and left edges' bits, which gives the right edge back exactly:
// a page's text draws a hundred or so glyphs at a few sizes, each as wide wherever it
// stands along a line.

// The numbers given to a page's first widths, looked up in a small open table.
class WidthNumbers {
 public:
  WidthNumbers() { widths_.reserve(max_widths); }

  // The number of `width`, given it if there is room; max_widths if not.
  std::size_t number(std::uint32_t width) {
    for (std::size_t slot = (width * 2654435761u) >> (32 - slot_bits);; slot = (slot + 1) % slots) {
      if (numbers_[slot] == 0) {
        if (widths_.size() == max_widths) return max_widths;
        widths_.push_back(width);
        numbers_[slot] = static_cast<std::uint16_t>(widths_.size());
        return widths_.size() - 1;
      }
      if (widths_[numbers_[slot] - 1u] == width) return numbers_[slot] - 1u;
    }
  }
  const std::vector<std::uint32_t>& widths() const { return widths_; }

 private:
  static constexpr int slot_bits = 9;
  static constexpr std::size_t slots = std::size_t{1} << slot_bits;

  std::vector<std::uint32_t> widths_;
  std::array<std::uint16_t, slots> numbers_{};  // a width's number plus 1, 0 for none
};

// trim_white_space(text).empty() for a text that is not a mark's empty one, answered at once
// for the one ASCII byte most characters are.
bool is_blank_text(std::string_view text) {
  if (text.empty()) return false;
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) {
    return text::is_white_space(static_cast<unsigned char>(text[0]));
  }
  return text::trim_white_space(text).empty();
}

// The most a character's place takes: its byte, its text's length, four edges and an angle.
constexpr std::size_t max_place_size = 1 + max_length_size + 5 * sizeof(std::uint32_t);

// The last box and angle as bits: each character's place is written against them.
struct Previous {
  std::array<std::uint32_t, 4> box{};
  std::uint32_t angle = 0;
};

unsigned char* put_place(unsigned char* out, const PageChar& c, bool is_blank, Previous& previous,
                         WidthNumbers& widths) {
  unsigned char& place = *out++;
  place = is_blank ? blank : 0;
  if (c.text.size() != 1) {
    place |= given_length;
    out = put_length(out, c.text.size());
  }
  if (c.box) {
    place |= boxed;
    const auto box = std::bit_cast<std::array<std::uint32_t, 4>>(*c.box);
    if (box[0] != previous.box[2]) {
      place |= given_left;
      out = put_bits(out, box[0]);
    }
    if (box[1] != previous.box[1]) {
      place |= given_bottom;
      out = put_bits(out, box[1]);
    }
    const std::size_t width = widths.number(box[2] - box[0]);
    if (width == max_widths) {
      place |= given_right;
      out = put_bits(out, box[2]);
    } else {
      *out++ = static_cast<unsigned char>(width);
    }
    if (box[3] != previous.box[3]) {
      place |= given_top;
      out = put_bits(out, box[3]);
    }
    previous.box = box;
  }
  if (const std::uint32_t angle = bits_of(c.angle); angle != previous.angle) {
    place |= given_angle;
    out = put_bits(out, angle);
    previous.angle = angle;
  }
  return out;
}

}  // namespace

std::uint64_t PagePlaces::char_position(std::uint64_t byte) const {
  if (byte > text_size_) return places_.size() + 1;
  return static_cast<std::uint64_t>(
      std::lower_bound(places_.begin(), places_.end(), byte,
                       [](const Place& p, std::uint64_t at) { return p.offset < at; }) -
      places_.begin());
}

std::vector<SpanRect> PagePlaces::span_rects(std::size_t first, std::size_t end) const {
  return line_rects(
      first, std::min(end, places_.size()),
      [&](std::size_t i) { return (places_[i].place & boxed) != 0 ? &places_[i].box : nullptr; },
      [&](std::size_t i) { return (places_[i].place & blank) != 0; },
      [&](std::size_t i) { return places_[i].angle; });
}

KeptPage::KeptPage(std::pmr::memory_resource* memory)
    : text_(memory), places_(memory), widths_(memory) {}

KeptPage::KeptPage(const std::vector<PageChar>& chars, std::pmr::memory_resource* memory)
    : KeptPage(memory) {
  std::size_t text_size = 0;
  for (const PageChar& c : chars) text_size += c.text.size();
  text_.resize(text_size);
  char* text = text_.data();
  // Packed apart first, so that the arena holds the exact size and nothing it outgrew.
  const auto places =
      std::make_unique_for_overwrite<unsigned char[]>(chars.size() * max_place_size);
  unsigned char* out = places.get();
  WidthNumbers widths;
  Previous previous;
  for (const PageChar& c : chars) {
    text = std::copy(c.text.begin(), c.text.end(), text);
    const bool is_blank = is_blank_text(c.text);
    out = put_place(out, c, is_blank, previous, widths);
    if (!c.generated) ++char_count_;
    has_visible_char_ = has_visible_char_ || (!c.generated && !is_blank);  // is_visible(c)
  }
  places_.assign(places.get(), out);
  widths_.assign(widths.widths().begin(), widths.widths().end());
  chars_ = chars.size();
}

KeptPage::KeptPage(const KeptPage& page, std::pmr::memory_resource* memory)
    : text_(page.text_, memory),
      places_(page.places_, memory),
      widths_(page.widths_, memory),
      chars_(page.chars_),
      char_count_(page.char_count_),
      has_visible_char_(page.has_visible_char_) {}

PagePlaces KeptPage::places() const {
  PagePlaces out;
  out.places_.resize(chars_);
  PagePlaces::Place* to = out.places_.data();
  const unsigned char* in = places_.data();
  Previous last;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < chars_; ++i, ++to) {
    const unsigned char place = *in++;
    to->place = place;
    to->offset = offset;
    offset += (place & given_length) != 0 ? static_cast<std::uint32_t>(take_length(in)) : 1;
    if ((place & boxed) != 0) {
      std::array<std::uint32_t, 4>& box = last.box;
      box[0] = (place & given_left) != 0 ? take_bits(in) : box[2];
      if ((place & given_bottom) != 0) box[1] = take_bits(in);
      box[2] = (place & given_right) != 0 ? take_bits(in) : box[0] + widths_[*in++];
      if ((place & given_top) != 0) box[3] = take_bits(in);
      to->box = std::bit_cast<document::Box>(box);
    }
    if ((place & given_angle) != 0) last.angle = take_bits(in);
    to->angle = std::bit_cast<float>(last.angle);
  }
  out.text_size_ = offset;
  return out;
}

}  // namespace zephane::pdf
