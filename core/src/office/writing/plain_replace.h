#pragma once

#include <string>
#include <string_view>

namespace zephane::office::detail {

// `text` with every occurrence of `from` (non-empty; byte for byte, left to right, not
// overlapping) replaced by `to`.
inline std::string replace_every(std::string_view text, std::string_view from,
                                 std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos && !from.empty();
       hit = text.find(from, start)) {
    out.append(text.substr(start, hit - start));
    out.append(to);
    start = hit + from.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace zephane::office::detail
