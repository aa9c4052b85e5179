// Selections drawn on real pages: the frame and the points are taken where an independent
// reader places the words, whatever the page's rotation and boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_readers.h"
#include "scan_test_support.h"
#include "zephane/pdf/frame_selection.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::one_page_pdf;
using testing::PageParts;
using testing::poppler_words_of;
using testing::PopplerWord;
using testing::shared_engine;

struct PageCase {
  const char* name;
  PageParts parts;
  float height;  // displayed
};

// "Jean Dupont" over "Paul Martin", upright on the displayed page.
const PageCase page_cases[] = {
    {"plain page",
     {.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont) Tj 0 -20 Td (Paul Martin) Tj ET"},
     792},
    {"page turned a quarter, text drawn turned back",
     {.content = "BT /F1 12 Tf 0 1 -1 0 112 72 Tm (Jean Dupont) Tj "
                 "0 1 -1 0 132 72 Tm (Paul Martin) Tj ET",
      .page_entries = "/Rotate 90"},
     612},
    {"media box away from the origin",
     {.content = "BT /F1 12 Tf 172 800 Td (Jean Dupont) Tj 0 -20 Td (Paul Martin) Tj ET",
      .media_box = "[100 100 712 892]"},
     792},
};

PopplerWord word_named(const std::vector<PopplerWord>& words, const std::string& text) {
  for (const PopplerWord& word : words) {
    if (word.text == text) return word;
  }
  ADD_FAILURE() << text << " not read by pdftotext";
  return {};
}

PagePoint middle_of(const PopplerWord& word) {
  return {(word.x_min + word.x_max) / 2, (word.y_min + word.y_max) / 2};
}

std::vector<std::string> texts_of(const Result<std::vector<document::Detection>>& selections) {
  EXPECT_TRUE(selections) << selections.error();
  std::vector<std::string> texts;
  if (selections) {
    for (const document::Detection& d : *selections) texts.push_back(d.text);
  }
  return texts;
}

TEST(PageSelection, FramesAndDragsTakeTheWordsUnderThemOnEveryPageGeometry) {
  for (const PageCase& c : page_cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = one_page_pdf(c.parts);
    const std::vector<PopplerWord> words = poppler_words_of(pdf);
    const PopplerWord dupont = word_named(words, "Dupont");
    const PopplerWord martin = word_named(words, "Martin");

    const document::Rect around_dupont{dupont.x_min - 1, dupont.y_min - 1,
                                       dupont.x_max - dupont.x_min + 2,
                                       dupont.y_max - dupont.y_min + 2};
    const auto framed = selection_detections(shared_engine(), pdf, {.frame = around_dupont});
    EXPECT_EQ(texts_of(framed), std::vector<std::string>{"Dupont"});
    if (framed && framed->size() == 1) {
      const document::Rect& rect = framed->front().rects.at(0);
      EXPECT_NEAR(rect.x, dupont.x_min, 1);
      EXPECT_NEAR(rect.x + rect.w, dupont.x_max, 1);
      EXPECT_LE(rect.y, dupont.y_min + 0.01);
      EXPECT_GE(rect.y + rect.h, dupont.y_max - 0.01);
    }

    const auto dragged = selection_detections(
        shared_engine(), pdf,
        {.frame = around_dupont, .depart = middle_of(martin), .arrivee = middle_of(dupont)});
    EXPECT_EQ(texts_of(dragged), std::vector<std::string>{"Dupont\r\nPaul Martin"});

    const auto blank = selection_detections(shared_engine(), pdf, {.frame = {300, 200, 120, 45}});
    ASSERT_TRUE(blank) << blank.error();
    ASSERT_EQ(blank->size(), 1u);
    EXPECT_EQ(blank->front().category, detect::Category::zone);
    EXPECT_EQ(blank->front().area, (document::Box{300, c.height - 245, 420, c.height - 200}));
  }
}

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
  EXPECT_FLOAT_EQ(d.rects[0].y, 120 - d.boxes[0][3]);

  // A second frame reads what the first kept.
  auto kept = shared_engine().ocr_cache().lookup(document_hash(pdf), 0);
  ASSERT_TRUE(kept);
  for (PageChar& c : *kept) {
    if (c.text == "B") c.text = "V";
  }
  shared_engine().ocr_cache().store(document_hash(pdf), 0, *kept);
  EXPECT_EQ(texts_of(selection_detections(shared_engine(), pdf, {.frame = {0, 60, 400, 28}})),
            std::vector<std::string>{"réside à Vesançon depuis 2019"});
}

TEST(PageSelection, FailuresGiveTheirMessages) {
  const std::string pdf = one_page_pdf(page_cases[0].parts);
  const auto past_the_end = selection_detections(shared_engine(), pdf, {.page = 1});
  ASSERT_FALSE(past_the_end);
  EXPECT_EQ(past_the_end.error(), "Page introuvable : la page n'existe pas");
  const auto last_page = selection_detections(shared_engine(), pdf, {.page = 65535});
  ASSERT_FALSE(last_page);
  EXPECT_EQ(last_page.error(), "Page introuvable : la page n'existe pas");

  const auto not_a_pdf = selection_detections(shared_engine(), "PK\x03\x04 un classeur", {});
  ASSERT_FALSE(not_a_pdf);
  EXPECT_TRUE(not_a_pdf.error().starts_with("PDF illisible : ")) << not_a_pdf.error();
}

}  // namespace
}  // namespace zephane::pdf
