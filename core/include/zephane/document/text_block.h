#pragma once

// One unit of text of an Office or text document: a paragraph of any part of a package, a
// cell's text, a line of a text file, or the list of sheet names.

#include <cstdint>
#include <string>

namespace zephane::document {

struct TextBlock {
  std::uint32_t index = 0;  // position in the document's list of blocks
  std::string label;        // empty for a line of a text file
  std::string text;
  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

}  // namespace zephane::document
