#pragma once

// The raw content of a PDF file as the verification searches it: the file itself and
// every zlib stream in it, inflated.

#include <cstdint>
#include <functional>
#include <string_view>

namespace zephane::exporting::detail {

// How much inflated data one file may make the verification hold and read: a stream is
// cut at `per_stream` bytes, and streams past `total` bytes are not inflated. What was
// inflated up to a cut is searched.
struct InflateLimits {
  std::uint64_t per_stream = std::uint64_t{64} << 20;
  std::uint64_t total = std::uint64_t{512} << 20;
};

// Calls `piece` with each text of the raw content, in order: the whole file decoded as
// UTF-8 (invalid sequences as U+FFFD), then for each stream between "stream" and
// "endstream" that inflates to something, its output decoded as UTF-8 and, from two
// bytes on, also as UTF-16 big-endian. A stream that does not inflate gives what it
// produced before the fault. Each text is valid only during its call. Pure.
void for_each_raw_piece(std::string_view file, const InflateLimits& limits,
                        const std::function<void(std::string_view)>& piece);

}  // namespace zephane::exporting::detail
