/*
 * Packs a page's findings back to back into one byte string and later turns them into full
 * detections. A record has no tags or offsets: add writes its fields in a fixed order and read
 * takes them in that same order, so the two must change together. Records can only be walked from
 * the first, count_ telling where to stop. add_persons and unpack_into walk them alike, which is
 * what lets keys worked out from the persons of the first be dealt out by the second.
 */
#include "pdf/reading/packed_detections.h"

#include <bit>

#include "pdf/reading/packed_bytes.h"

namespace zephane::pdf {

namespace {

// A detection's flags byte.
constexpr unsigned char enabled = 0x01;

constexpr std::size_t box_size = 4 * sizeof(std::uint32_t);

// "p3-7": the seventh finding of the third page.
std::string detection_id(std::uint16_t page, std::uint64_t number) {
  std::string id = "p";  // appended to: GCC 12 warns of an overlapping copy in "p" + std::string
  // Pages count from 0 and are shown from 1; the sum is an int, so page 65535 gives 65536 rather
  // than wrapping to 0.
  id += std::to_string(page + 1);
  id += '-';
  id += std::to_string(number);
  return id;
}

}  // namespace

PackedDetections::PackedDetections(std::uint16_t page, float height, bool ocr)
    : page_(page), height_(height), ocr_(ocr) {}

void PackedDetections::add(std::size_t number, std::uint64_t start, std::uint64_t end,
                           const detect::Finding& finding, std::span<const SpanRect> spans) {
  // Every member, so that a member added to findings cannot be left behind; the finding's
  // own offsets are those of its page's text, which the detection does not keep.
  const auto& [text, reason, key, text_start, text_end, checked, category] = finding;
  const std::size_t room =
      5 * max_length_size + 2 + text.size() + reason.size() + key.size() + spans.size() * box_size;
  const std::size_t at = bytes_.size();
  bytes_.resize(at + room);
  // Taken after the resize, which may move the bytes.
  unsigned char* out = reinterpret_cast<unsigned char*>(bytes_.data() + at);
  unsigned char* const first = out;
  out = put_length(out, number);
  out = put_length(out, start);
  out = put_length(out, end);
  *out++ = checked ? enabled : 0;
  *out++ = static_cast<unsigned char>(category);
  out = put_string(out, text);
  out = put_string(out, reason);
  out = put_string(out, key);
  out = put_length(out, spans.size());
  for (const SpanRect& span : spans) {
    for (const float edge : span.box) out = put_bits(out, std::bit_cast<std::uint32_t>(edge));
  }
  // Cuts the unwritten tail, so that the next record starts where this one ends.
  bytes_.resize(at + static_cast<std::size_t>(out - first));
  ++count_;
}

PackedDetections::Packed PackedDetections::read(const unsigned char*& in) {
  Packed packed{};
  packed.number = take_length(in);
  packed.start = take_length(in);
  packed.end = take_length(in);
  packed.enabled = (*in++ & enabled) != 0;
  packed.category = static_cast<detect::Category>(*in++);
  // Views into the bytes `in` walks: they hold only while those bytes stay in place.
  packed.text = string_at(in);
  packed.reason = string_at(in);
  packed.key = string_at(in);
  packed.spans = take_length(in);
  // Left packed and stepped over, so that a walk for the names alone decodes no box.
  packed.boxes = in;
  in += packed.spans * box_size;
  return packed;
}

void PackedDetections::add_persons(std::vector<detect::PersonName>& persons) const {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes_.data());
  for (std::size_t k = 0; k < count_; ++k) {
    const Packed packed = read(in);
    if (packed.category == detect::Category::personne) persons.push_back({packed.text, packed.key});
  }
}

void PackedDetections::unpack_into(std::vector<document::Detection>& detections,
                                   std::span<std::string>& person_keys) const {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes_.data());
  for (std::size_t k = 0; k < count_; ++k) {
    const Packed packed = read(in);
    document::Detection& d = detections.emplace_back();
    d.id = detection_id(page_, packed.number);
    d.page = page_;
    d.char_start = packed.start;
    d.char_end = packed.end;
    d.text = packed.text;
    d.category = packed.category;
    d.category_label = detect::category_label(packed.category);
    d.reason = packed.reason;
    if (packed.category == detect::Category::personne) {
      // One key is used up per person, so `person_keys` must hold one for each, in add_persons'
      // order, page after page.
      d.key = std::move(person_keys.front());
      person_keys = person_keys.subspan(1);
    } else {
      d.key = packed.key;
    }
    d.enabled = packed.enabled;
    d.ocr = ocr_;
    d.rects.reserve(packed.spans);
    if (ocr_) d.boxes.reserve(packed.spans);
    const unsigned char* boxes = packed.boxes;
    for (std::uint64_t s = 0; s < packed.spans; ++s) {
      document::Box box;
      for (float& edge : box) edge = std::bit_cast<float>(take_bits(boxes));
      if (ocr_) d.boxes.push_back(box);
      // From edges measured up from the page's bottom to a corner measured down from its top, then
      // width and height: at height 842, {100, 700, 180, 712} gives {100, 130, 80, 12}.
      d.rects.push_back({box[0], height_ - box[3], box[2] - box[0], box[3] - box[1]});
    }
  }
}

}  // namespace zephane::pdf
