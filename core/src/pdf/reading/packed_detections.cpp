#include "pdf/reading/packed_detections.h"

#include <bit>

#include "pdf/reading/packed_bytes.h"
#include "zephane/detect/category.h"

namespace zephane::pdf {

namespace {

// A detection's flags byte.
constexpr unsigned char enabled = 0x01;

// "p3-7": the seventh finding of the third page.
std::string detection_id(std::uint16_t page, std::uint64_t number) {
  std::string id = "p";  // appended to: GCC 12 warns of an overlapping copy in "p" + std::string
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
  const std::size_t room = 5 * max_length_size + 2 + text.size() + reason.size() + key.size() +
                           spans.size() * sizeof(document::Box);
  const std::size_t at = bytes_.size();
  bytes_.resize(at + room);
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
  bytes_.resize(at + static_cast<std::size_t>(out - first));
  ++count_;
}

void PackedDetections::unpack_into(std::vector<document::Detection>& detections) const {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes_.data());
  for (std::size_t k = 0; k < count_; ++k) {
    document::Detection& d = detections.emplace_back();
    d.id = detection_id(page_, take_length(in));
    d.page = page_;
    d.char_start = take_length(in);
    d.char_end = take_length(in);
    d.enabled = (*in++ & enabled) != 0;
    d.category = static_cast<detect::Category>(*in++);
    d.category_label = detect::category_label(d.category);
    d.text = take_string(in);
    d.reason = take_string(in);
    d.key = take_string(in);
    d.ocr = ocr_;
    const std::uint64_t spans = take_length(in);
    d.rects.reserve(spans);
    if (ocr_) d.boxes.reserve(spans);
    for (std::uint64_t s = 0; s < spans; ++s) {
      document::Box box;
      for (float& edge : box) edge = std::bit_cast<float>(take_bits(in));
      if (ocr_) d.boxes.push_back(box);
      d.rects.push_back({box[0], height_ - box[3], box[2] - box[0], box[3] - box[1]});
    }
  }
}

}  // namespace zephane::pdf
