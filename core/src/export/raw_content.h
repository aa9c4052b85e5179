#pragma once

// The raw content of a PDF file as the verification searches it: wherever a reader can
// read text back from the file's bytes, its zlib streams inflated.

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

// Calls `piece` with each text of the raw content, in order: the strings of the file's
// objects, one per line; then for each stream (between "stream" and "endstream", its
// data inflated when its filter is FlateDecode, what it produced before a fault
// included) in file order: the whole text of a metadata, XML or embedded-file stream,
// else the strings of its syntax (content operands, objects of an object stream), one
// per line. Names, numbers, operators and keys are no text a reader reads back, and the
// data of images, font programs, character maps and cross-reference streams is not
// read. Strings are read as string_text does. Each text is valid only during its call.
// Pure.
void for_each_raw_piece(std::string_view file, const InflateLimits& limits,
                        const std::function<void(std::string_view)>& piece);

}  // namespace zephane::exporting::detail
