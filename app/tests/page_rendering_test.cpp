// Page pictures answered as PNG data URLs: their size in pixels, their opaque white
// background, and every error in the order it is tested.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app_test_support.h"
#include "png_reader.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::app::testing {
namespace {

// Pages A4, Letter, landscape 600 × 300, A4 turned by /Rotate 90, and a strip 3 × 14400.
std::string sized_pages_pdf() {
  // Each string is pasted after /MediaBox in a page dictionary, which is how the fourth entry can
  // add a /Rotate key of its own.
  const char* const boxes[] = {"[0 0 595.276 841.89]", "[0 0 612 792]", "[0 0 600 300]",
                               "[0 0 595.276 841.89] /Rotate 90", "[0 0 3 14400]"};
  pdf::testing::PdfFile file;
  // The catalog and the page tree get their numbers first, because every page names its parent
  // while the tree's /Kids can only be written once the pages exist.
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font =
      file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string kids;
  for (const char* box : boxes) {
    const int contents = file.add_stream("", "BT /F1 24 Tf 100 100 Td (Page) Tj ET");
    kids += std::to_string(file.add("<< /Type /Page /Parent " + std::to_string(pages) +
                                    " 0 R /MediaBox " + box + " /Resources << /Font << /F1 " +
                                    std::to_string(font) + " 0 R >> >> /Contents " +
                                    std::to_string(contents) + " 0 R >>")) +
            " 0 R ";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count 5 >>");
  return file.bytes(catalog);
}

// Each character adds six bits, and a byte is taken from the top of the pending ones as soon as
// there are eight. For "TQ==", T is 19 and Q is 16: bits becomes 1232 with count 12, then 1232 >>
// 4 gives 77, the letter M, and the first = ends the loop.
std::string decoded_base64(std::string_view text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t value = alphabet.find(c);
    if (value == std::string_view::npos) return "caractère hors de l'alphabet";
    // Bits already written out stay above the pending ones until they are shifted off the unsigned
    // value; the mask 0xFF below keeps them out of the next byte.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The PNG that a data URL answer carries.
std::optional<zephane::testing::PngPixels> answered_png(const Reply& reply) {
  EXPECT_TRUE(reply.ok) << reply.text;
  // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value, so
  // a refusal has to return here before its text is parsed as JSON.
  if (!reply.ok) return std::nullopt;
  const std::string url = Json::parse(reply.text);
  constexpr std::string_view prefix = "data:image/png;base64,";
  EXPECT_TRUE(url.starts_with(prefix));
  const std::string_view encoded = std::string_view(url).substr(prefix.size());
  EXPECT_EQ(encoded.size() % 4, 0u);
  return zephane::testing::read_png(decoded_base64(encoded));
}

class Rendering : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf_id = open_id(commands, folder.write("pages.pdf", sized_pages_pdf()));
    // Opened second, so the CSV is the active document when a test starts, while the PDF has id 1.
    csv_id = open_id(commands, app_fixture("clients.csv"));
    ASSERT_EQ(pdf_id, 1u);
  }
  Reply render(std::uint32_t doc, std::uint32_t page, std::uint64_t width) {
    return commands.call("rendu_page", {{"doc", doc}, {"page", page}, {"largeur", width}});
  }

  // Declared before the harness, so it is destroyed after it.
  TempFolder folder;
  CommandHarness commands;
  std::uint32_t pdf_id = 0;
  std::uint32_t csv_id = 0;
};

TEST_F(Rendering, EveryPageComesAtTheClampedWidthOnOpaqueWhite) {
  // Widths are held between 200 and 2400 and the height follows the page's proportions, rounded:
  // page 0 at 1200 gives 1200 × 841.89 / 595.276, about 1697.1, so 1697. Page 3 is turned, which
  // swaps the sides: 1200 × 595.276 / 841.89 is about 848.49, so 848.
  const struct {
    std::uint32_t page;
    std::uint64_t asked;
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {
      {0, 0, 200, 283},
      {0, 150, 200, 283},
      {0, 200, 200, 283},
      {0, 1200, 1200, 1697},
      {0, 2400, 2400, 3394},
      {0, 2401, 2400, 3394},
      {0, 4294967295, 2400, 3394},
      {1, 1224, 1224, 1584},
      {2, 200, 200, 100},
      {3, 1200, 1200, 848},
  };
  for (const auto& c : cases) {
    const auto png = answered_png(render(pdf_id, c.page, c.asked));
    ASSERT_TRUE(png.has_value()) << c.page << " at " << c.asked;
    EXPECT_EQ(png->colour_type, 6);
    EXPECT_EQ(png->width, c.width) << c.page << " at " << c.asked;
    EXPECT_EQ(png->height, c.height) << c.page << " at " << c.asked;
    bool opaque = true;
    // Colour type 6 is RGBA, four bytes a pixel, so the alpha values sit at 3, 7, 11 and so on.
    for (std::size_t i = 3; i < png->pixels.size(); i += 4)
      opaque = opaque && png->pixels[i] == 255;
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(std::all_of(png->pixels.begin(), png->pixels.begin() + 4, [](std::uint8_t v) {
      return v == 255;
    })) << "the top-left corner is white";
  }
  // The page text is drawn: some pixel is dark.
  const auto letter = answered_png(render(pdf_id, 1, 612));
  ASSERT_TRUE(letter.has_value());
  EXPECT_NE(std::ranges::find_if(letter->pixels, [](std::uint8_t v) { return v < 64; }),
            letter->pixels.end());
}

// The picture carries the engine's render itself, pixel for pixel, however it is encoded.
TEST_F(Rendering, PictureHoldsTheEnginesRenderPixelForPixel) {
  const std::string bytes = sized_pages_pdf();
  for (const auto& [page, width, height] : {std::tuple{0u, 1200u, 1697u}, {1u, 612u, 792u}}) {
    const auto png = answered_png(render(pdf_id, page, width));
    ASSERT_TRUE(png.has_value());
    // The handle is acquired after the command has answered and is destroyed at the end of each
    // pass, before the next render call.
    auto engine = pdf::acquire_engine(commands.engine());
    ASSERT_TRUE(engine.has_value()) << engine.error();
    const auto document = pdf::open_pdf_bytes(**engine, bytes);
    ASSERT_TRUE(document.has_value()) << document.error();
    const auto drawn = document->render(page, width, height);
    ASSERT_TRUE(drawn.has_value()) << drawn.error();
    EXPECT_EQ(png->width, drawn->width);
    EXPECT_EQ(png->height, drawn->height);
    EXPECT_TRUE(png->pixels == drawn->pixels) << "page " << page;
  }
}

TEST_F(Rendering, ErrorsComeInTheirOrder) {
  ASSERT_TRUE(commands.call("fermer_document", {{"id", csv_id}}).ok);
  EXPECT_EQ(render(csv_id, 0, 800).text, "Document fermé.");
  const auto csv_again = open_id(commands, app_fixture("clients.csv"));
  const Reply office = render(csv_again, 0, 800);
  EXPECT_FALSE(office.ok);
  EXPECT_TRUE(office.text.starts_with("PDF illisible : ")) << office.text;

  // Pages count from 0, so the five pages end at 4 and 5 is the first index out of range.
  const Reply past_the_end = render(pdf_id, 5, 800);
  EXPECT_FALSE(past_the_end.ok);
  EXPECT_TRUE(past_the_end.text.starts_with("Page introuvable : ")) << past_the_end.text;
  // Keeping the proportions of a 3 × 14400 strip at width 2400 would take a height of 2400 × 14400
  // / 3 = 11,520,000 pixels.
  const Reply strip = render(pdf_id, 4, 2400);
  EXPECT_FALSE(strip.ok);
  EXPECT_TRUE(strip.text.starts_with("Rendu : ")) << strip.text;

  // Without its engine the command still looks up the document first: id 1 gets the engine's
  // error, the unknown id 99 is told closed.
  commands.engine().lock()->reset();
  EXPECT_TRUE(render(pdf_id, 0, 800).text.starts_with("Le moteur PDF n'a pas pu être chargé."));
  EXPECT_EQ(render(99, 0, 800).text, "Document fermé.");
}

TEST_F(Rendering, RenderingAnotherDocumentLeavesTheActiveOne) {
  ASSERT_EQ(commands.documents().lock()->active_id, csv_id);
  ASSERT_TRUE(answered_png(render(pdf_id, 0, 300)).has_value());
  EXPECT_EQ(commands.documents().lock()->active_id, csv_id);
}

TEST(RenderingWithoutEngine, AClosedDocumentIsToldFirst) {
  CommandHarness commands(Engine::missing);
  EXPECT_EQ(commands.call("rendu_page", {{"doc", 1}, {"page", 0}, {"largeur", 800}}).text,
            "Document fermé.");
}

}  // namespace
}  // namespace zephane::app::testing
