#include "pdf/reading/kept_page.h"

#include <algorithm>

#include "pdf/reading/line_rects.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

KeptPage::KeptPage(std::pmr::memory_resource* memory)
    : text_(memory),
      offsets_(memory),
      boxes_(memory),
      boxed_(memory),
      blank_(memory),
      angles_(memory) {}

KeptPage::KeptPage(const std::vector<PageChar>& chars, std::pmr::memory_resource* memory)
    : KeptPage(memory) {
  std::size_t text_size = 0;
  for (const PageChar& c : chars) text_size += c.text.size();
  text_.reserve(text_size);
  offsets_.reserve(chars.size() + 1);
  boxes_.reserve(chars.size());
  boxed_.reserve(chars.size());
  blank_.reserve(chars.size());
  angles_.reserve(chars.size());
  for (const PageChar& c : chars) {
    offsets_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_ += c.text;
    boxes_.push_back(c.box.value_or(document::Box{}));
    boxed_.push_back(c.box.has_value());
    blank_.push_back(text::trim_white_space(c.text).empty());
    angles_.push_back(c.angle);
    if (!c.generated) ++char_count_;
    has_visible_char_ = has_visible_char_ || is_visible(c);
  }
  offsets_.push_back(static_cast<std::uint32_t>(text_.size()));
}

std::uint64_t KeptPage::char_position(std::uint64_t byte) const {
  return static_cast<std::uint64_t>(std::lower_bound(offsets_.begin(), offsets_.end(), byte) -
                                    offsets_.begin());
}

std::vector<SpanRect> KeptPage::span_rects(std::size_t first, std::size_t end) const {
  return line_rects(
      first, std::min(end, boxes_.size()),
      [&](std::size_t i) { return boxed_[i] ? &boxes_[i] : nullptr; },
      [&](std::size_t i) { return static_cast<bool>(blank_[i]); },
      [&](std::size_t i) { return angles_[i]; });
}

}  // namespace zephane::pdf
