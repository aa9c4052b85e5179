/*
 * Writes an RGBA image as a PNG in memory: signature, header, a single IDAT chunk with the whole
 * compressed picture, end chunk. Rows are filtered one at a time into a scratch buffer and handed
 * to Deflater, which appends its output straight to the file's string. The length of IDAT is known
 * only after the last row, so it is patched in afterwards. close_chunk works on the last bytes
 * written, so a chunk must be closed before anything else is appended.
 */
#include "image/fast_png.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

namespace zephane::image {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr std::uint8_t kFilterUp = 2;  // each byte less the one above: zeros down white areas
constexpr std::size_t kOutputStep = std::size_t{1} << 16;

// Most significant byte first, as PNG stores its integers: 13 becomes 0, 0, 0, 13.
void put_u32(std::string& out, std::uint32_t value) {
  for (const int shift : {24, 16, 8, 0}) out += static_cast<char>((value >> shift) & 0xff);
}

void set_u32(std::string& out, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

// The CRC of a chunk's type and data, the `size` bytes before the end of `out`.
void close_chunk(std::string& out, std::size_t size) {
  // Points into `out`: the CRC must be computed before put_u32 appends, which may move the
  // string's memory.
  const auto* data = reinterpret_cast<const Bytef*>(out.data() + out.size() - size);
  put_u32(out,
          static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), data, static_cast<uInt>(size))));
}

void add_header(std::string& out, std::uint32_t width, std::uint32_t height) {
  // The data is 13 bytes, two sizes of four and five single bytes; the CRC also covers the type's
  // four, hence 17 below.
  put_u32(out, 13);
  out += "IHDR";
  put_u32(out, width);
  put_u32(out, height);
  out += static_cast<char>(8);           // bits a sample
  out += static_cast<char>(6);           // RGBA
  out += std::string_view("\0\0\0", 3);  // deflate, adaptive filtering method, no interlace
  close_chunk(out, 17);
}

// One zlib stream, for one picture. Not copyable, because a copy would share the state that the
// destructor frees.
class Deflater {
 public:
  Deflater() { ready_ = deflateInit(&stream_, Z_BEST_SPEED) == Z_OK; }
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool ready() const { return ready_; }

  // Compresses `bytes` onto the end of `out`; `last` ends the stream.
  bool add(std::string& out, const std::uint8_t* bytes, std::size_t size, bool last) {
    stream_.next_in = const_cast<Bytef*>(bytes);
    stream_.avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      stream_.next_out = buffer_.data();
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      const int status = deflate(&stream_, flush);
      out.append(reinterpret_cast<const char*>(buffer_.data()), buffer_.size() - stream_.avail_out);
      if (status == Z_STREAM_END) return true;
      // Z_BUF_ERROR only means that this turn could make no progress, as when the turn before
      // filled the buffer exactly.
      if (status != Z_OK && status != Z_BUF_ERROR) return false;
      // A full buffer may leave output waiting in zlib, so the loop goes round again until there
      // is room to spare.
      if (!last && stream_.avail_in == 0 && stream_.avail_out != 0) return true;
    }
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::vector<Bytef> buffer_ = std::vector<Bytef>(kOutputStep);
};

Result<std::string> encoded(const RgbaImage& image) {
  const std::size_t pixels = std::size_t{image.width} * image.height;
  // The exact size is what keeps the row pointers below inside the pixels.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != pixels * 4)
    return fail("Encodage PNG : image incohérente");
  const std::size_t row_size = std::size_t{image.width} * 4;

  std::string out(kSignature);
  add_header(out, image.width, image.height);
  const std::size_t data_start = out.size();
  put_u32(out, 0);  // the length, known at the end
  out += "IDAT";

  Deflater deflater;
  if (!deflater.ready()) return fail("Encodage PNG : zlib n'a pas pu démarrer");
  // PNG takes the row above the first as zeros.
  const std::vector<std::uint8_t> blank(row_size, 0);
  std::vector<std::uint8_t> filtered(row_size + 1);
  filtered[0] = kFilterUp;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + std::size_t{y} * row_size;
    const std::uint8_t* above = y == 0 ? blank.data() : row - row_size;
    // Wraps modulo 256: 3 below a 5 is stored as 254, and a decoder gets 3 back from 254 + 5.
    for (std::size_t i = 0; i < row_size; ++i)
      filtered[i + 1] = static_cast<std::uint8_t>(row[i] - above[i]);
    if (!deflater.add(out, filtered.data(), filtered.size(), y + 1 == image.height))
      return fail("Encodage PNG : échec de la compression");
  }
  // Less the chunk's length and type, four bytes each.
  const std::size_t data_size = out.size() - data_start - 8;
  set_u32(out, data_start, static_cast<std::uint32_t>(data_size));
  close_chunk(out, data_size + 4);
  put_u32(out, 0);
  out += "IEND";
  close_chunk(out, 4);
  return out;
}

}  // namespace

Result<std::string> fast_png(const RgbaImage& image) {
  try {
    return encoded(image);
  } catch (const std::bad_alloc&) {
    return fail("Encodage PNG : mémoire insuffisante");
  }
}

}  // namespace zephane::image
