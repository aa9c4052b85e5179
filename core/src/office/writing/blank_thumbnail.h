#pragma once

// The picture that replaces a package's thumbnail: one white RGB pixel.

#include <optional>
#include <string>

namespace zephane::office::detail {

// None when the encoder fails.
std::optional<std::string> blank_png();
std::optional<std::string> blank_jpeg();  // quality 75

}  // namespace zephane::office::detail
