#include "export/raw_content.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "zephane/text/unicode.h"

namespace zephane::exporting::detail {

namespace {

constexpr std::size_t input_chunk = 32 * 1024;
constexpr std::size_t output_chunk = 64 * 1024;
constexpr std::string_view stream_keyword = "stream";
constexpr std::string_view end_keyword = "endstream";

struct InflateEnd {
  void operator()(z_stream* stream) const {
    inflateEnd(stream);
    delete stream;
  }
};
using InflateStream = std::unique_ptr<z_stream, InflateEnd>;

// The zlib stream in `data` inflated up to its end, its first fault, the end of the data
// or `cap` bytes, whichever comes first.
std::string inflate_capped(std::string_view data, std::uint64_t cap) {
  std::string out;
  if (cap == 0) return out;
  auto* raw = new z_stream{};
  if (inflateInit(raw) != Z_OK) {
    delete raw;
    return out;
  }
  const InflateStream stream(raw);
  std::size_t fed = 0;
  unsigned char buffer[output_chunk];
  while (true) {
    if (stream->avail_in == 0) {
      if (fed == data.size()) break;  // the data ends before the stream does
      const std::size_t size = std::min(input_chunk, data.size() - fed);
      // zlib does not write through next_in.
      stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
      stream->avail_in = static_cast<uInt>(size);
      fed += size;
    }
    stream->next_out = buffer;
    stream->avail_out = sizeof buffer;
    const int status = inflate(stream.get(), Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - stream->avail_out;
    const std::size_t room = static_cast<std::size_t>(cap - out.size());
    out.append(reinterpret_cast<const char*>(buffer), std::min(produced, room));
    if (status != Z_OK || out.size() >= cap) break;
  }
  return out;
}

// Pairs of bytes as UTF-16 big-endian code units, an odd last byte ignored, unpaired
// surrogates as U+FFFD.
std::string decode_utf16be_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                 static_cast<unsigned char>(bytes[i + 1]));
  };
  const std::size_t end = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < end; i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 2 < end) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        text::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    text::append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : u);
  }
  return out;
}

}  // namespace

void for_each_raw_piece(std::string_view file, const InflateLimits& limits,
                        const std::function<void(std::string_view)>& piece) {
  piece(text::decode_utf8_lossy(file));
  std::uint64_t inflated = 0;
  std::size_t position = 0;
  while (file.size() - position >= stream_keyword.size()) {
    const std::size_t keyword = file.find(stream_keyword, position);
    if (keyword == std::string_view::npos) break;
    std::size_t start = keyword + stream_keyword.size();
    if (start < file.size() && file[start] == '\r') ++start;
    if (start < file.size() && file[start] == '\n') ++start;
    if (file.size() - start < end_keyword.size()) break;
    const std::size_t end = file.find(end_keyword, start);
    if (end == std::string_view::npos) break;
    position = end + end_keyword.size();

    const std::uint64_t cap = std::min(limits.per_stream, limits.total - inflated);
    const std::string output = inflate_capped(file.substr(start, end - start), cap);
    inflated += output.size();
    if (!output.empty()) piece(text::decode_utf8_lossy(output));
    if (output.size() >= 2) piece(decode_utf16be_lossy(output));
  }
}

}  // namespace zephane::exporting::detail
