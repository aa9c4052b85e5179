#include "pdf/reading/kept_page.h"

#include <algorithm>
#include <array>
#include <bit>

#include "pdf/reading/line_rects.h"
#include "pdf/reading/packed_bytes.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

// The place byte of a character: what follows it, in this order.
constexpr unsigned char boxed = 0x01;
constexpr unsigned char given_left = 0x02;
constexpr unsigned char given_bottom = 0x04;
constexpr unsigned char given_right = 0x08;
constexpr unsigned char given_top = 0x10;
constexpr unsigned char given_angle = 0x20;
// The top two bits: a text of one to three bytes, or 3 and its length after the byte.
constexpr int length_shift = 6;
constexpr unsigned char length_follows = 3;

constexpr std::array<unsigned char, 4> given_edges = {given_left, given_bottom, given_right,
                                                      given_top};

// Coordinates are kept to the bit, so that a box comes back exactly.
bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// What a character's place is read against: the last box and the last angle.
struct Previous {
  document::Box box{};
  float angle = 0;
};

void put_place(std::vector<unsigned char>& out, const PageChar& c, Previous& previous) {
  const std::size_t at = out.size();
  out.push_back(0);
  unsigned char place = 0;
  const std::size_t length = c.text.size();
  if (length >= 1 && length <= length_follows) {
    place |= static_cast<unsigned char>((length - 1) << length_shift);
  } else {
    place |= length_follows << length_shift;
    put_length(out, length);
  }
  if (c.box) {
    place |= boxed;
    const document::Box& box = *c.box;
    const document::Box implied = {previous.box[2], previous.box[1], previous.box[2],
                                   previous.box[3]};
    for (std::size_t k = 0; k < box.size(); ++k) {
      if (same_bits(box[k], implied[k])) continue;
      place |= given_edges[k];
      put_float(out, box[k]);
    }
    previous.box = box;
  }
  if (!same_bits(c.angle, previous.angle)) {
    place |= given_angle;
    put_float(out, c.angle);
    previous.angle = c.angle;
  }
  out[at] = place;
}

}  // namespace

std::uint64_t PagePlaces::char_position(std::uint64_t byte) const {
  return static_cast<std::uint64_t>(std::lower_bound(offsets_.begin(), offsets_.end(), byte) -
                                    offsets_.begin());
}

std::vector<SpanRect> PagePlaces::span_rects(std::size_t first, std::size_t end) const {
  return line_rects(
      first, std::min(end, boxes_.size()),
      [&](std::size_t i) { return boxed_[i] ? &boxes_[i] : nullptr; },
      [&](std::size_t i) { return static_cast<bool>(blank_[i]); },
      [&](std::size_t i) { return angles_[i]; });
}

KeptPage::KeptPage(std::pmr::memory_resource* memory) : text_(memory), places_(memory) {}

KeptPage::KeptPage(const std::vector<PageChar>& chars, std::pmr::memory_resource* memory)
    : KeptPage(memory) {
  std::size_t text_size = 0;
  for (const PageChar& c : chars) text_size += c.text.size();
  text_.reserve(text_size);
  // Packed apart first, so that the arena holds the exact size and nothing it outgrew.
  std::vector<unsigned char> places;
  places.reserve(chars.size() * 6);
  Previous previous;
  for (const PageChar& c : chars) {
    text_ += c.text;
    put_place(places, c, previous);
    if (!c.generated) ++char_count_;
    has_visible_char_ = has_visible_char_ || is_visible(c);
  }
  places_.assign(places.begin(), places.end());
  chars_ = chars.size();
}

PagePlaces KeptPage::places() const {
  PagePlaces out;
  out.offsets_.reserve(chars_ + 1);
  out.boxes_.reserve(chars_);
  out.boxed_.reserve(chars_);
  out.blank_.reserve(chars_);
  out.angles_.reserve(chars_);
  const unsigned char* in = places_.data();
  Previous previous;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < chars_; ++i) {
    const unsigned char place = *in++;
    const unsigned length_bits = place >> length_shift;
    const std::uint64_t length = length_bits == length_follows ? take_length(in) : length_bits + 1;
    out.offsets_.push_back(offset);
    out.blank_.push_back(
        text::trim_white_space(std::string_view(text_).substr(offset, length)).empty());
    offset += static_cast<std::uint32_t>(length);
    const bool has_box = (place & boxed) != 0;
    if (has_box) {
      document::Box box = {previous.box[2], previous.box[1], previous.box[2], previous.box[3]};
      for (std::size_t k = 0; k < box.size(); ++k) {
        if ((place & given_edges[k]) != 0) box[k] = take_float(in);
      }
      previous.box = box;
    }
    out.boxes_.push_back(has_box ? previous.box : document::Box{});
    out.boxed_.push_back(has_box);
    if ((place & given_angle) != 0) previous.angle = take_float(in);
    out.angles_.push_back(previous.angle);
  }
  out.offsets_.push_back(offset);
  return out;
}

}  // namespace zephane::pdf
