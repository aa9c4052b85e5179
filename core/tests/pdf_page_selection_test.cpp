// Selections drawn on real pages: a page read by OCR, and the failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_test_support.h"
#include "zephane/pdf/frame_selection.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::one_page_pdf;
using testing::shared_engine;

// Records a failure and returns an empty list when the selection was refused, so the caller's own
// comparison then fails too. The error is only read when the expectation fails.
std::vector<std::string> texts_of(const Result<std::vector<document::Detection>>& selections) {
  EXPECT_TRUE(selections) << selections.error();
  std::vector<std::string> texts;
  if (selections) {
    for (const document::Detection& d : *selections) texts.push_back(d.text);
  }
  return texts;
}

// The PDF comment added after the scan changes the bytes and so the hash that keys the OCR cache.
// The altered reading stored at the end thus stays apart from the same scan used without that
// comment in the shared engine.
TEST(PageSelection, APageReadByOcrGivesGrownRectanglesFromTheKeptReading) {
  const std::string pdf =
      testing::scanned_pdf(testing::rendered_pixels(testing::french_letter_pdf()), 400, 120) +
      "% sélection\n";
  const auto selections = selection_detections(shared_engine(), pdf, {.frame = {0, 60, 400, 28}});
  EXPECT_EQ(texts_of(selections), std::vector<std::string>{"réside à Besançon depuis 2019"});
  ASSERT_TRUE(selections && selections->size() == 1);
  const document::Detection& d = selections->front();
  EXPECT_TRUE(d.ocr);
  EXPECT_EQ(d.reason, "Sélectionné à la main (texte lu par OCR)");
  ASSERT_EQ(d.boxes.size(), d.rects.size());
  ASSERT_FALSE(d.boxes.empty());
  EXPECT_FLOAT_EQ(d.rects[0].x, d.boxes[0][0]);
  // Rectangles measure y from the top and boxes from the bottom: on this 120-point page, a box
  // whose top is at 50 gives a rectangle at y = 70.
  EXPECT_FLOAT_EQ(d.rects[0].y, 120 - d.boxes[0][3]);

  // A second frame reads what the first kept.
  auto kept = shared_engine().ocr_cache().lookup(document_hash(pdf), 0);
  ASSERT_TRUE(kept);
  // "Vesançon" is printed nowhere in the scan, so finding it shows that the second call used the
  // stored reading and ran no new OCR.
  for (PageChar& c : *kept) {
    if (c.text == "B") c.text = "V";
  }
  shared_engine().ocr_cache().store(document_hash(pdf), 0, *kept);
  EXPECT_EQ(texts_of(selection_detections(shared_engine(), pdf, {.frame = {0, 60, 400, 28}})),
            std::vector<std::string>{"réside à Vesançon depuis 2019"});
}

TEST(PageSelection, FailuresGiveTheirMessages) {
  const std::string pdf =
      one_page_pdf(testing::PageParts{.content = "BT /F1 12 Tf 72 700 Td (Dupont) Tj ET"});
  // Pages count from 0, so 1 is already past the end of a one-page file.
  const auto past_the_end = selection_detections(shared_engine(), pdf, {.page = 1});
  ASSERT_FALSE(past_the_end);
  EXPECT_EQ(past_the_end.error(), "Page introuvable : la page n'existe pas");
  // 65535 is the largest 16-bit number, where adding one in that width would wrap to page 0.
  const auto last_page = selection_detections(shared_engine(), pdf, {.page = 65535});
  ASSERT_FALSE(last_page);
  EXPECT_EQ(last_page.error(), "Page introuvable : la page n'existe pas");

  // These four bytes open a ZIP archive, the container of office workbooks. Only the start of the
  // message is fixed.
  const auto not_a_pdf = selection_detections(shared_engine(), "PK\x03\x04 un classeur", {});
  ASSERT_FALSE(not_a_pdf);
  EXPECT_TRUE(not_a_pdf.error().starts_with("PDF illisible : ")) << not_a_pdf.error();
}

}  // namespace
}  // namespace zephane::pdf
