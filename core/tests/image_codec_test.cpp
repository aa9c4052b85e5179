/*
 * Checks format recognition, decoding to RGB, encoding to PNG and JPEG, and the page size given to
 * a picture. Most decoding tests take a fixture or build bytes with the helpers at the top, pass
 * them through decoded, then compare the four corners with the expected quadrant colours. The
 * orientation and size cases start from valid pictures and add or overwrite header bytes, leaving
 * the compressed data alone. The encoder tests read their output back, with decode_image for RGB
 * and a separate PNG reader for alpha.
 */
#include "zephane/image/image_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_test_support.h"
#include "pdf/reading/image_page_size.h"
#include "png_reader.h"

namespace zephane::pdf {
namespace {

using image::decode_image;
using image::encode_jpeg;
using image::encode_png;
using image::image_decode_memory_limit;
using image::image_format;
using image::ImageFormat;
using image::RgbImage;

using testing::image_fixture;

// Channels are int, so pixel can fill them from eight-bit samples in braces without narrowing.
struct Colour {
  int r, g, b;
  friend bool operator==(const Colour&, const Colour&) = default;
};
// Lets gtest and expect_corners print a colour in a failure message.
std::ostream& operator<<(std::ostream& out, const Colour& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Colour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

// Rows are packed without padding, three bytes to a pixel: in a picture 32 wide, (3, 20) starts at
// (20 × 32 + 3) × 3 = 1929. Widening y first keeps the product from wrapping at 32 bits. The index
// is not checked, so x and y must lie inside the picture.
Colour pixel(const RgbImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 3;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

// Each channel is judged alone and the tolerance is inclusive: with 12, (243, 12, 0) still counts
// as red, and with 0 the colours must be equal.
bool near(const Colour& a, const Colour& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// A failed decode is reported and gives an empty picture, but does not stop the calling test.
// Callers therefore assert the size before they read pixels.
RgbImage decoded(const std::string& bytes) {
  auto image = decode_image(bytes);
  EXPECT_TRUE(image.has_value()) << image.error();
  return image.value_or(RgbImage{});
}

// Top left, top right, bottom left, bottom right, 3 pixels in from each corner so that a
// lossy codec's smoothing along the quadrant edges does not count.
std::array<Colour, 4> corners(const RgbImage& image) {
  // For a width of 32 the right column is 28, three in from the last one, 31. Both sides must be
  // at least 4, or the unsigned subtraction wraps.
  const std::uint32_t right = image.width - 4, bottom = image.height - 4;
  return {pixel(image, 3, 3), pixel(image, right, 3), pixel(image, 3, bottom),
          pixel(image, right, bottom)};
}

// The expected colours come in the order of corners. EXPECT rather than ASSERT lets one run report
// all the wrong corners, which shows how a picture was turned.
void expect_corners(const RgbImage& image, const std::array<Colour, 4>& expected, int tolerance) {
  const std::array<Colour, 4> seen = corners(image);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(near(seen[i], expected[i], tolerance)) << "corner " << i << ": " << seen[i];
}

// The picture of the fixtures: red, green / blue, white.
RgbImage quadrants(std::uint32_t width, std::uint32_t height) {
  RgbImage image{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // With an odd size the middle column and row go to the right and bottom: at width 31,
      // columns 0 to 14 are left and 15 to 30 are right.
      const bool right = x >= width / 2, bottom = y >= height / 2;
      const Colour c = right ? (bottom ? kWhite : kGreen) : (bottom ? kBlue : kRed);
      image.pixels.insert(image.pixels.end(),
                          {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.b)});
    }
  return image;
}

// Keeps the low `size` bytes, highest first: 60000 in four bytes is 00 00 EA 60. A size above 4
// would shift by more than the value's width.
std::string big_endian(std::uint32_t value, int size) {
  std::string bytes;
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
    bytes += static_cast<char>((value >> shift) & 0xff);
  return bytes;
}
// The same bytes, lowest first. A size of 3 serves the WebP canvas fields: 31 becomes 1F 00 00.
std::string little_endian(std::uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// A TIFF-structured block whose first directory holds one entry: the orientation.
std::string exif_block(std::uint16_t orientation, bool motorola) {
  const auto number = [&](std::uint32_t value, int size) {
    return motorola ? big_endian(value, size) : little_endian(value, size);
  };
  // The directory offset is 8 because the directory follows the eight-byte header at once. Its
  // entry is tag 0x0112, type 3 (a 16-bit value), count 1; the value takes the first two bytes of
  // a four-byte field, so two zero bytes fill it. The final zero says that no other directory
  // follows. The block is 26 bytes in either byte order.
  return std::string(motorola ? "MM" : "II") + number(42, 2) + number(8, 4) + number(1, 2) +
         number(0x0112, 2) + number(3, 2) + number(1, 4) + number(orientation, 2) + number(0, 2) +
         number(0, 4);
}

// Puts the segment directly after the two-byte start marker, ahead of the segments the encoder
// wrote.
std::string with_exif_segment(const std::string& jpeg, std::uint16_t orientation, bool motorola) {
  // The explicit length keeps the two null bytes of the identifier, which would otherwise end the
  // string.
  const std::string payload = std::string("Exif\0\0", 6) + exif_block(orientation, motorola);
  // A segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34 here.
  return jpeg.substr(0, 2) + "\xFF\xE1" +
         big_endian(static_cast<std::uint32_t>(payload.size() + 2), 2) + payload + jpeg.substr(2);
}

// The simple lossless WebP fixture rewritten in the extended layout with an EXIF chunk.
std::string with_exif_chunk(const std::string& webp, std::uint32_t width, std::uint32_t height,
                            std::uint16_t orientation) {
  // The ten bytes of payload are a flag byte announcing EXIF, three reserved bytes, then the
  // canvas width and height less one in three bytes each.
  const std::string vp8x = std::string("VP8X") + little_endian(10, 4) + '\x08' +
                           std::string(3, '\0') + little_endian(width - 1, 3) +
                           little_endian(height - 1, 3);
  const std::string exif = exif_block(orientation, false);
  // Skipping 12 bytes drops the old RIFF header, size and WEBP tag, and keeps the image chunk as
  // it was.
  std::string chunks = vp8x + webp.substr(12) + "EXIF" +
                       little_endian(static_cast<std::uint32_t>(exif.size()), 4) + exif;
  // RIFF chunks start at even offsets; the padding byte is not counted in the chunk's own size.
  if (exif.size() % 2 != 0) chunks += '\0';
  // The RIFF size covers the four-byte WEBP tag and the chunks, not the eight bytes before them.
  return "RIFF" + little_endian(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WEBP" + chunks;
}

TEST(ImageFormat, IsRecognisedFromTheFirstBytesOnly) {
  // Four bytes are enough for TIFF, while the first four of PNG's eight-byte signature are not.
  // The big-endian TIFF case is given its length because it contains a null byte.
  const std::vector<std::pair<std::string, std::optional<ImageFormat>>> cases = {
      {image_fixture("quadrants.png"), ImageFormat::png},
      {image_fixture("quadrants.jpg"), ImageFormat::jpeg},
      {image_fixture("quadrants.tif"), ImageFormat::tiff},
      {image_fixture("scan-g4.tif"), ImageFormat::tiff},
      {image_fixture("quadrants.webp"), ImageFormat::webp},
      {image_fixture("quadrants.bmp"), ImageFormat::bmp},
      {std::string("MM\0*", 4), ImageFormat::tiff},
      {"GIF89a\1\0\1\0", std::nullopt},
      {"RIFF\0\0\0\0WAVEfmt ", std::nullopt},
      {"\x89PNG", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [bytes, format] : cases)
    EXPECT_EQ(image_format(bytes), format) << bytes.substr(0, 8);
}

TEST(DecodeImage, ReadsEveryAcceptedFormat) {
  const std::array<Colour, 4> expected{kRed, kGreen, kBlue, kWhite};
  // The second value is the tolerance per channel: only JPEG loses precision here, the others must
  // give the exact colours.
  const std::vector<std::pair<std::string, int>> cases = {
      {"quadrants.png", 0},  {"quadrants.tif", 0},
      {"quadrants.webp", 0}, {"quadrants.bmp", 0},  // colour-mapped
      {"quadrants.jpg", 12},
  };
  for (const auto& [name, tolerance] : cases) {
    SCOPED_TRACE(name);
    const RgbImage image = decoded(image_fixture(name));
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 24u);
    ASSERT_EQ(image.pixels.size(), 32u * 24u * 3u);
    expect_corners(image, expected, tolerance);
  }
}

TEST(DecodeImage, OneBitScanIsBlackOnWhite) {
  const RgbImage image = decoded(image_fixture("scan-g4.tif"));
  ASSERT_EQ(image.width, 16u);
  ASSERT_EQ(image.height, 8u);
  // Columns 0 to 7 are black and 8 to 15 white, so a reader that took the bits the other way round
  // would fail at the first pixel.
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      ASSERT_EQ(pixel(image, x, y), x < 8 ? kBlack : kWhite) << x << "," << y;
}

// The expected samples follow (sample × alpha + 255 × (255 − alpha)) / 255 in integers. Red at
// alpha 64 keeps 255 in its red channel and gets 255 × 191 / 255 = 191 in the other two.
TEST(DecodeImage, TransparencyIsLaidOverWhiteWithTruncatingDivision) {
  const RgbImage straight = decoded(image_fixture("alpha.png"));
  ASSERT_EQ(straight.width, 5u);
  const std::vector<Colour> expected = {
      kWhite,           // alpha 0
      {127, 127, 127},  // black at alpha 128: 255 × 127 / 255
      {200, 100, 50},   // opaque
      {255, 191, 191},  // red at alpha 64
      {133, 172, 211},  // (100, 150, 200) at alpha 200: 133.4, 172.6, 211.9 truncated
  };
  for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(pixel(straight, x, 0), expected[x]) << x;

  const RgbImage gray = decoded(image_fixture("gray-alpha-16.png"));  // 16-bit gray with alpha
  ASSERT_EQ(gray.width, 2u);
  // The 16-bit samples must land on the same grey as black at alpha 128 above.
  EXPECT_EQ(pixel(gray, 0, 0), (Colour{127, 127, 127}));
  EXPECT_EQ(pixel(gray, 1, 0), kWhite);
}

TEST(DecodeImage, TurnsJpegUprightAsItsExifOrientationSays) {
  // One encoded picture serves all the cases. Its sides differ, so a missing exchange of width and
  // height shows, and its four colours differ, so each orientation gives its own corners.
  const auto jpeg = encode_jpeg(quadrants(32, 16));
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error();
  struct Case {
    std::uint16_t orientation;
    bool motorola;
    std::uint32_t width, height;
    std::array<Colour, 4> corners;
  };
  // Orientations 5 to 8 exchange the sides. With 6, a quarter turn clockwise, the blue bottom left
  // comes to the top left and the red top left to the top right. The second 6 reads the other byte
  // order, and 9, outside the range 1 to 8, leaves the picture as stored.
  const std::vector<Case> cases = {
      {1, false, 32, 16, {kRed, kGreen, kBlue, kWhite}},
      {2, false, 32, 16, {kGreen, kRed, kWhite, kBlue}},
      {3, false, 32, 16, {kWhite, kBlue, kGreen, kRed}},
      {4, false, 32, 16, {kBlue, kWhite, kRed, kGreen}},
      {5, false, 16, 32, {kRed, kBlue, kGreen, kWhite}},
      {6, false, 16, 32, {kBlue, kRed, kWhite, kGreen}},
      {7, false, 16, 32, {kWhite, kGreen, kBlue, kRed}},
      {8, false, 16, 32, {kGreen, kWhite, kRed, kBlue}},
      {6, true, 16, 32, {kBlue, kRed, kWhite, kGreen}},
      {9, false, 32, 16, {kRed, kGreen, kBlue, kWhite}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (c.motorola ? " MM" : " II"));
    const RgbImage image = decoded(with_exif_segment(*jpeg, c.orientation, c.motorola));
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    expect_corners(image, c.corners, 12);
  }
}

TEST(DecodeImage, TurnsWebpAndTiffUpright) {
  // Stored as the quadrants, to be turned a quarter clockwise.
  const std::array<Colour, 4> turned{kBlue, kRed, kWhite, kGreen};
  const RgbImage webp = decoded(with_exif_chunk(image_fixture("quadrants.webp"), 32, 24, 6));
  ASSERT_EQ(webp.width, 24u);
  ASSERT_EQ(webp.height, 32u);
  expect_corners(webp, turned, 0);

  const RgbImage tiff =
      decoded(image_fixture("quadrants-orientation-6.tif"));  // turned once, not twice
  // A second quarter turn would bring the size back to 32 × 24, so the size alone already tells
  // one turn from two.
  ASSERT_EQ(tiff.width, 24u);
  ASSERT_EQ(tiff.height, 32u);
  expect_corners(tiff, turned, 0);
}

// The width is at offset 16, after the eight-byte signature and the chunk's length and type, with
// the height next. The chunk's checksum keeps its old value.
std::string with_png_size(std::string png, std::uint32_t width, std::uint32_t height) {
  return png.replace(16, 8, big_endian(width, 4) + big_endian(height, 4));
}
// Five bytes into the baseline frame, past marker, length and precision, come the height and then
// the width, in two bytes each.
std::string with_jpeg_size(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  const std::size_t frame = jpeg.find("\xFF\xC0");
  return jpeg.replace(frame + 5, 4, big_endian(height, 2) + big_endian(width, 2));
}
// The width is at offset 18, after the 14-byte file header and the four-byte size of the next
// header.
std::string with_bmp_size(std::string bmp, std::uint32_t width, std::uint32_t height) {
  return bmp.replace(18, 8, little_endian(width, 4) + little_endian(height, 4));
}

TEST(DecodeImage, RefusesWithTheMessageOfTheFailingStage) {
  const std::string unsupported = "Image illisible ou format non pris en charge : ";
  // 60000 fits the 16-bit size fields of JPEG, so one message serves three formats. At three bytes
  // a pixel the picture would take 10.8 billion bytes, far over the limit.
  const std::string huge =
      unsupported + "l'image de 60000 × 60000 pixels demande plus de 512 Mio de mémoire";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", unsupported + "format non reconnu"},
      {"GIF89a\1\0\1\0\0\0\0;", unsupported + "format non reconnu"},
      {with_png_size(image_fixture("quadrants.png"), 60000, 60000), huge},
      {with_jpeg_size(image_fixture("quadrants.jpg"), 60000, 60000), huge},
      {with_bmp_size(image_fixture("quadrants.bmp"), 60000, 60000), huge},
  };
  for (const auto& [bytes, message] : cases) {
    const auto image = decode_image(bytes);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), message);
  }

  // Sixty bytes hold the signature and the 25-byte header chunk, so the format is recognised and
  // the failure comes later, under the shorter prefix.
  const auto truncated = decode_image(image_fixture("quadrants.png").substr(0, 60));
  ASSERT_FALSE(truncated.has_value());
  EXPECT_TRUE(truncated.error().starts_with("Image illisible : ")) << truncated.error();
}

TEST(DecodeImage, CutFilesGiveAMessageOrAPicture) {
  for (const char* name : {"quadrants.png", "quadrants.jpg", "quadrants.tif", "quadrants.webp",
                           "quadrants.bmp", "scan-g4.tif", "alpha.png"}) {
    const std::string bytes = image_fixture(name);
    // Tries every seventh length from 0. A cut file may still give a picture, but then its buffer
    // must match its size; otherwise the message must begin with the words both kinds of refusal
    // share.
    for (std::size_t length = 0; length < bytes.size(); length += 7) {
      const auto image = decode_image(bytes.substr(0, length));
      if (image)
        EXPECT_EQ(image->pixels.size(), std::size_t{image->width} * image->height * 3)
            << name << " " << length;
      else
        EXPECT_TRUE(image.error().starts_with("Image illisible"))
            << name << " " << length << ": " << image.error();
    }
  }
}

TEST(EncodeImage, PngKeepsEveryPixel) {
  // A row of 31 pixels is 93 bytes, not a multiple of four, so stray row padding would show in the
  // comparison.
  const RgbImage source = quadrants(31, 17);
  const auto png = encode_png(source);
  ASSERT_TRUE(png.has_value()) << png.error();
  EXPECT_EQ(image_format(*png), ImageFormat::png);
  const RgbImage back = decoded(*png);
  EXPECT_EQ(back.width, 31u);
  EXPECT_EQ(back.height, 17u);
  EXPECT_EQ(back.pixels, source.pixels);
}

TEST(EncodeImage, RgbaPngKeepsEverySampleWithItsAlpha) {
  image::RgbaImage source{3, 2, {}};
  // The 24 samples run from 0 to 253 in steps of 11: all fit a byte and all differ, so swapped
  // channels or pixels are noticed.
  for (std::uint8_t i = 0; i < 3 * 2 * 4; ++i)
    source.pixels.push_back(static_cast<std::uint8_t>(i * 11));
  const auto png = encode_png(source);
  ASSERT_TRUE(png.has_value()) << png.error();
  // decode_image lays transparency over white and returns RGB, so another reader is needed to see
  // the alpha samples.
  const auto back = zephane::testing::read_png(*png);
  ASSERT_TRUE(back.has_value());
  // Colour type 6 is RGB with alpha.
  EXPECT_EQ(back->colour_type, 6);
  EXPECT_EQ(back->width, 3u);
  EXPECT_EQ(back->height, 2u);
  EXPECT_EQ(back->pixels, source.pixels);
}

TEST(EncodeImage, JpegIsQuality92WithoutChromaSubsampling) {
  // Neither side is a multiple of 8, so the size read back must leave out the filling of the last
  // blocks.
  const auto jpeg = encode_jpeg(quadrants(37, 21));
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error();
  const RgbImage back = decoded(*jpeg);
  EXPECT_EQ(back.width, 37u);
  EXPECT_EQ(back.height, 21u);

  // Baseline frame: three components, each sampled 1 × 1.
  const std::size_t frame = jpeg->find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // Nine bytes in, after marker, length, precision and both sizes, come the component count and
  // three triples of identifier, sampling and table. The sampling byte 11 means 1 × 1; halved
  // chroma would give 22 for the first component.
  EXPECT_EQ(jpeg->substr(frame + 9, 10),
            std::string("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10));
  // The first luminance entry, 16 in the standard table, scaled by 200 − 2 × 92 percent.
  const std::size_t tables = jpeg->find("\xFF\xDB");
  ASSERT_NE(tables, std::string::npos);
  // The entry follows the marker, the length and the table's identifier byte. 16 percent of 16,
  // rounded, is 306 / 100 = 3.
  EXPECT_EQ(static_cast<int>((*jpeg)[tables + 5]), (16 * 16 + 50) / 100);
}

TEST(EncodeImage, InconsistentPictureIsRefused) {
  const RgbImage empty;
  // Ten bytes stand where 4 × 4 × 3 = 48 are needed; encoding such a picture would read past its
  // buffer.
  const RgbImage short_pixels{4, 4, std::vector<std::uint8_t>(10)};
  for (const RgbImage* image : {&empty, &short_pixels}) {
    const auto png = encode_png(*image);
    ASSERT_FALSE(png.has_value());
    EXPECT_TRUE(png.error().starts_with("Encodage PNG : ")) << png.error();
    const auto jpeg = encode_jpeg(*image);
    ASSERT_FALSE(jpeg.has_value());
    EXPECT_TRUE(jpeg.error().starts_with("Encodage JPEG : ")) << jpeg.error();
  }
}

TEST(ImagePageSize, TakesTheStandardPaperSizeOfTheWholeMillimetres) {
  struct Case {
    std::uint32_t width, height;
    float picture_width, picture_height, page_width, page_height;
  };
  // The picture is laid at 150 pixels per inch, 0.48 point a pixel: 1241 pixels make 595.68
  // points. That is 210.1 mm, cut to 210, which matches A4; 1240 pixels are 209.97 mm, cut to 209,
  // so the page keeps the picture's own size.
  const std::vector<Case> cases = {
      {1241, 1754, 595.68f, 841.92f, 595.2756f, 841.8898f},  // A4, the picture overhangs slightly
      {1240, 1754, 595.2f, 841.92f, 595.2f, 841.92f},        // 209 × 297 mm: no row
      {1754, 1241, 841.92f, 595.68f, 841.8898f, 595.2756f},  // A4 turned is a row of its own
      {1650, 1276, 792.0f, 612.48f, 790.8661f, 612.2835f},   // only 216 × 279 turned matches
      {800, 600, 384.0f, 288.0f, 384.0f, 288.0f},           {1, 1, 0.48f, 0.48f, 0.48f, 0.48f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const ImagePageSize size = image_page_size(c.width, c.height);
    EXPECT_FLOAT_EQ(size.picture_width, c.picture_width);
    EXPECT_FLOAT_EQ(size.picture_height, c.picture_height);
    // The expected page sizes are written to four decimals, hence an absolute tolerance.
    EXPECT_NEAR(size.page_width, c.page_width, 1e-4);
    EXPECT_NEAR(size.page_height, c.page_height, 1e-4);
  }
}

}  // namespace
}  // namespace zephane::pdf
