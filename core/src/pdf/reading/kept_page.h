#pragma once

// What an analysis keeps of a read page until its findings are placed.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/pdf/page_char.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

// Where each character of a kept page starts in its text and stands on the page, unpacked
// while the page's findings are placed.
class PagePlaces {
 public:
  // The number of characters that start before byte `byte` of the text.
  std::uint64_t char_position(std::uint64_t byte) const;
  // span_rects over the characters.
  std::vector<SpanRect> span_rects(std::size_t first, std::size_t end) const;

 private:
  friend class KeptPage;

  struct Place {
    document::Box box;  // zeros where the character has none
    float angle;
    // Where the character starts in the text. A text past 4 GiB cannot come: the
    // characters that make it would take twenty times as much memory first.
    std::uint32_t offset;
    unsigned char place;  // its place byte: boxed, blank
  };
  std::vector<Place> places_;
  std::uint32_t text_size_ = 0;
};

// A page's text and where each of its characters stands, in a twentieth of the memory of
// the characters: the analysis of a long document holds this for every page, and the
// characters of one page at a time. Its memory comes from `memory`, which outlives it:
// an analysis gives all its pages one arena, so that what they keep does not scatter
// through the space where each page's characters come and go.
class KeptPage {
 public:
  explicit KeptPage(std::pmr::memory_resource* memory);
  KeptPage(const std::vector<PageChar>& chars, std::pmr::memory_resource* memory);
  // `page` copied into `memory`, at its exact size.
  KeptPage(const KeptPage& page, std::pmr::memory_resource* memory);

  // page_text_with_offsets' text.
  std::string_view text() const { return text_; }
  PagePlaces places() const;

  std::uint64_t char_count() const { return char_count_; }  // characters not generated
  bool has_visible_char() const { return has_visible_char_; }

 private:
  std::pmr::string text_;
  // For each character, a byte that says whether its text is blank and which of its text
  // length, box coordinates and angle follow, the others being the previous character's (a
  // box's left edge: the previous right edge), then the number of its box's width unless
  // its right edge follows: along a line of text a character takes two bytes.
  std::pmr::vector<unsigned char> places_;
  std::pmr::vector<std::uint32_t> widths_;  // by number: right edge's bits minus left edge's
  std::size_t chars_ = 0;
  std::uint64_t char_count_ = 0;
  bool has_visible_char_ = false;
};

}  // namespace zephane::pdf
