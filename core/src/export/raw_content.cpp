/*
 * Turns the bytes of a PDF into pieces of text for a caller to search. One scan gathers the
 * strings written outside streams and notes where each stream lies. The streams are then decoded
 * one by one, classed by dictionary and decoded data, and passed on whole as text, as the strings
 * a second scan finds in them, or not at all. A piece is a view of a local string, so the callback
 * must use or copy it before returning.
 */
#include "export/raw_content.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/pdf_syntax.h"

namespace zephane::exporting::detail {

namespace {

constexpr std::size_t input_chunk = 32 * 1024;
constexpr std::size_t output_chunk = 64 * 1024;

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
  // Zeroed because zlib reads the allocator and input fields during inflateInit. The owning
  // pointer takes over only after that succeeds, so its deleter ends only initialised streams.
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
      // The chunk size also keeps the narrowing to uInt below lossless, however large the data.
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
    // Cannot wrap: the loop goes on only while out is shorter than cap. With a cap of 100000, a
    // full first round adds 65536 bytes and the second at most 34464.
    const std::size_t room = static_cast<std::size_t>(cap - out.size());
    out.append(reinterpret_cast<const char*>(buffer), std::min(produced, room));
    // Tested after the append, so bytes produced before a fault or the stream's end are kept.
    if (status != Z_OK || out.size() >= cap) break;
  }
  return out;
}

// What a stream holds, told by its dictionary and its data.
enum class StreamKind { syntax, text, unread };

// The unread tests come first: an embedded file whose data holds "begincmap" is unread, not text.
StreamKind kind_of(std::string_view dictionary, std::string_view data) {
  const std::string type = dictionary_name(dictionary, "Type");
  const std::string subtype = dictionary_name(dictionary, "Subtype");
  if (subtype == "Image" || subtype == "Type1C" || subtype == "CIDFontType0C" ||
      subtype == "OpenType" || type == "XRef" || type == "CMap" ||
      dictionary_has(dictionary, "Length1") || dictionary_has(dictionary, "Length2") ||
      dictionary_has(dictionary, "Length3") || data.find("begincmap") != std::string_view::npos) {
    return StreamKind::unread;
  }
  if (type == "Metadata" || type == "EmbeddedFile" || subtype == "XML" ||
      data.starts_with("\xFE\xFF") || data.starts_with("<?xml")) {
    return StreamKind::text;
  }
  return StreamKind::syntax;
}

// The strings of `syntax`, one per line, each read as text.
class StringLines {
 public:
  void add(std::string_view bytes) {
    lines_ += string_text(bytes);
    lines_ += '\n';
  }
  const std::string& lines() const { return lines_; }

 private:
  std::string lines_;
};

}  // namespace

void for_each_raw_piece(std::string_view file, const InflateLimits& limits,
                        const std::function<void(std::string_view)>& piece) {
  // These views outlive the scan, so they must point into `file` itself.
  std::vector<std::pair<std::string_view, std::string_view>> streams;
  StringLines objects;
  scan_syntax(file,
              {.string = [&](std::string_view bytes) { objects.add(bytes); },
               .stream = [&](std::string_view dictionary,
                             std::string_view data) { streams.emplace_back(dictionary, data); }});
  if (!objects.lines().empty()) piece(objects.lines());

  std::uint64_t inflated = 0;
  for (const auto& [dictionary, data] : streams) {
    std::string decoded;
    if (dictionary_name(dictionary, "Filter") == "FlateDecode") {
      // Each cap is at most what remains of the total, so the subtraction cannot wrap. With a
      // total of 100 and 60 per stream, full streams give 60, 40, then nothing.
      decoded = inflate_capped(data, std::min(limits.per_stream, limits.total - inflated));
      inflated += decoded.size();
    } else if (dictionary_name(dictionary, "Filter").empty()) {
      decoded = data;
    }
    if (decoded.empty()) continue;
    switch (kind_of(dictionary, decoded)) {
      case StreamKind::text:
        piece(string_text(decoded));
        break;
      case StreamKind::syntax: {
        StringLines strings;
        scan_syntax(decoded,
                    {.string = [&](std::string_view bytes) { strings.add(bytes); }, .stream = {}});
        if (!strings.lines().empty()) piece(strings.lines());
        break;
      }
      case StreamKind::unread:
        break;
    }
  }
}

}  // namespace zephane::exporting::detail
