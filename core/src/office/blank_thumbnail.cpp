#include "office/blank_thumbnail.h"

// jpeglib.h needs the standard types declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace zephane::office::detail {
namespace {

constexpr int jpeg_quality = 75;

void append_be32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void append_chunk(std::string& png, std::string_view type, std::string_view data) {
  append_be32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t typed = png.size();
  png += type;
  png += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(png.data() + typed);
  append_be32(png, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(png.size() - typed))));
}

// libjpeg reports a fatal error through a callback that must not return.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

}  // namespace

std::optional<std::string> blank_png() {
  const std::array<Bytef, 4> row = {0, 0xFF, 0xFF, 0xFF};  // no filter, then R, G, B
  std::array<Bytef, 64> deflated{};
  uLongf deflated_size = deflated.size();
  if (compress2(deflated.data(), &deflated_size, row.data(), row.size(), Z_BEST_COMPRESSION) != Z_OK) {
    return std::nullopt;
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  append_be32(header, 1);  // width
  append_be32(header, 1);  // height
  header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  append_chunk(png, "IHDR", header);
  append_chunk(png, "IDAT", std::string_view(reinterpret_cast<const char*>(deflated.data()), deflated_size));
  append_chunk(png, "IEND", {});
  return png;
}

std::optional<std::string> blank_jpeg() {
  jpeg_compress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jump_out;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Nothing with a destructor lives between the jump point and the library calls.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return std::nullopt;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 1;
  info.image_height = 1;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, jpeg_quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  JSAMPLE pixel[3] = {0xFF, 0xFF, 0xFF};
  JSAMPROW rows[1] = {pixel};
  jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

}  // namespace zephane::office::detail
