// Frames drawn and words dragged on the pages of PDFs and pictures, and the page words
// that guide a drag. Where the words lie is taken from an independent reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_test_support.h"
#include "selection_test_support.h"

namespace zephane::app::testing {
namespace {

using pdf::testing::PageParts;
using pdf::testing::PopplerWord;

// The height is that of the page as shown, in points, after any rotation: the quarter turn makes a
// page of 792 high 612 high. The test needs it to convert a distance from the top into one from
// the bottom.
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

// Returns the first word with that exact text. A word not found is recorded as a failure and an
// empty word is returned, because the fatal ASSERT macros can only be used in functions that
// return void.
PopplerWord word_named(const std::vector<PopplerWord>& words, const std::string& text) {
  for (const PopplerWord& word : words) {
    if (word.text == text) return word;
  }
  ADD_FAILURE() << text << " not read by pdftotext";
  return {};
}

// The centre of the word as a list [x, y], the form that "depart" and "arrivee" take. Aiming at
// the middle keeps the point on the word even if the two readers' boxes differ slightly.
Json middle_of(const PopplerWord& word) {
  return {(word.x_min + word.x_max) / 2, (word.y_min + word.y_max) / 2};
}

// Arguments for a selection on page 0. Without the two points, "depart" and "arrivee" go out as
// null, which means that only the frame counts.
Json frame(float x, float y, float w, float h, Json depart = nullptr, Json arrivee = nullptr) {
  return {{"page", 0},         {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"depart", depart},
          {"arrivee", arrivee}};
}

// On each geometry three selections are made in turn, a framed word, a dragged passage and a blank
// zone, then all three are exported and the copy is read back. The selections must be accepted in
// that order, since their ids m1, m2 and m3 are given out as they are added.
TEST(DrawnFrame, TheWordsUnderTheFrameOnEveryPageGeometry) {
  for (const PageCase& c : page_cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string pdf = pdf::testing::one_page_pdf(c.parts);
    CommandHarness commands;
    ASSERT_EQ(open_id(commands, folder.write("page.pdf", pdf)), 1u);
    const std::vector<PopplerWord> words = pdf::testing::poppler_words_of(pdf);
    const PopplerWord dupont = word_named(words, "Dupont");
    const PopplerWord martin = word_named(words, "Martin");

    const Pair framed =
        pair_of(commands.call("selection_manuelle", frame(dupont.x_min - 1, dupont.y_min - 1,
                                                          dupont.x_max - dupont.x_min + 2,
                                                          dupont.y_max - dupont.y_min + 2)));
    // The frame is one point larger than the word on each side, so it covers "Dupont" whole
    // without touching "Jean" or the line below.
    ASSERT_EQ(framed.ids, std::vector<std::string>{"m1"});
    const Json selection = detection_with_id(framed.analysis, "m1");
    EXPECT_EQ(selection["text"], "Dupont");
    EXPECT_EQ(selection["category"], "manuel");
    // The key holds the text in lower case, while the "text" member keeps it as it is on the page.
    EXPECT_EQ(selection["key"], "TEXTE:dupont");
    ASSERT_EQ(selection["rects"].size(), 1u);
    const Json rect = selection["rects"][0];
    EXPECT_NEAR(rect["x"].get<double>(), dupont.x_min, 1);
    EXPECT_NEAR(rect["x"].get<double>() + rect["w"].get<double>(), dupont.x_max, 1);
    // Across the line the box must enclose the independent reader's box, not just come near it, so
    // that no part of the letters sticks out. The 0.01 only absorbs rounding.
    EXPECT_LE(rect["y"].get<double>(), dupont.y_min + 0.01);
    EXPECT_GE(rect["y"].get<double>() + rect["h"].get<double>(), dupont.y_max - 0.01);

    // Pressed on Martin and released on Dupont, a line above: both words and what lies
    // between them in reading order.
    const Pair dragged = pair_of(commands.call(
        "selection_manuelle", frame(0, 0, 1, 1, middle_of(martin), middle_of(dupont))));
    // The frame sent with the drag is a 1 by 1 corner with no word under it, so the words can only
    // have come from the two points.
    ASSERT_EQ(dragged.ids, std::vector<std::string>{"m2"});
    // The drag went upwards, but the text is in reading order, from "Dupont" to the end of the
    // next line. "Jean" stands before the first word and is left out.
    EXPECT_EQ(detection_with_id(dragged.analysis, "m2")["text"], "Dupont\r\nPaul Martin");

    const Pair blank = pair_of(commands.call("selection_manuelle", frame(300, 200, 120, 45)));
    ASSERT_EQ(blank.ids, std::vector<std::string>{"m3"});
    const Json zone = detection_with_id(blank.analysis, "m3");
    EXPECT_EQ(zone["text"], "Zone de 120 × 45 pt");
    EXPECT_EQ(zone["key"], "ZONE:0:300:200");
    // The area is left, bottom, right, top, with heights counted from the bottom of the page. The
    // frame covers 200 to 245 from the top, so on a page 792 high it runs from 547 to 592, and on
    // the turned page from 367 to 412.
    EXPECT_EQ(zone["area"], Json({300, c.height - 245, 420, c.height - 200}));

    const std::string copy = exported_copy(commands, {"m1", "m2", "m3"});
    const std::string text = read_back(copy);
    // "Jean" was never selected and must survive, which shows that the export does not simply drop
    // the whole line or page text.
    EXPECT_NE(text.find("Jean"), std::string::npos) << text;
    for (const char* value : {"Dupont", "Paul", "Martin"}) {
      EXPECT_EQ(text.find(value), std::string::npos) << value << " in " << text;
    }
    const auto page = pdf::testing::rendered_page(copy);
    // Checked first and fatally, since the pixel read next lies at column 360 and would be outside
    // a narrower picture.
    ASSERT_GT(page.width, 360);
    // The zone spans 300 to 420 across and 200 to 245 down, so its middle is at 360, 222. The
    // three channels together must stay under 60 out of 765, which allows for a slightly uneven
    // black.
    const unsigned char* middle = page.pixel(360, 222);
    EXPECT_LT(middle[0] + middle[1] + middle[2], 60) << "the zone is not black";
  }
}

TEST(DrawnFrame, SmallFramesPicturesAndRefusals) {
  CommandHarness commands;
  TempFolder folder;
  ASSERT_EQ(
      open_id(commands, folder.write("page.pdf", pdf::testing::one_page_pdf(page_cases[0].parts))),
      1u);
  const Pair small = pair_of(commands.call("selection_manuelle", frame(300, 300, 20, 4)));
  // A frame 4 points high over blank paper is too small to become a zone: the call succeeds but
  // adds nothing.
  EXPECT_TRUE(small.ids.empty());
  // No "m1" exists, so removing it changes nothing and just returns the current analysis, to
  // compare with the one above.
  EXPECT_EQ(small.analysis, answer_of(commands.call("retirer_selection", {{"id", "m1"}})));
  EXPECT_EQ(
      commands.call("selection_manuelle", {{"page", 1}, {"x", 0}, {"y", 0}, {"w", 9}, {"h", 9}}),
      Reply::error("Page introuvable : la page n'existe pas"));

  // A picture in which no text was read: a frame is a zone.
  ASSERT_EQ(open_id(commands, core_fixture("images/quadrants.png")), 2u);
  const Pair picture = pair_of(commands.call("selection_manuelle", frame(1, 1, 8, 8)));
  // The ids start again at m1 for the second document: the count belongs to the document.
  ASSERT_EQ(picture.ids, std::vector<std::string>{"m1"});
  EXPECT_EQ(detection_with_id(picture.analysis, "m1")["category"], "zone");

  // A Word document is no PDF: nothing is added.
  ASSERT_EQ(open_id(commands, app_fixture("convocation.docx")), 3u);
  const Reply word = commands.call("selection_manuelle", frame(0, 0, 600, 800));
  EXPECT_FALSE(word.ok);
  EXPECT_TRUE(word.text.starts_with("PDF illisible : ")) << word.text;
  // The document opened last is at the end of the list, so this looks at the Word document's own
  // selections.
  EXPECT_TRUE(commands.documents().lock()->list.back().selections.empty());
  EXPECT_TRUE(commands.call("mots_page", {{"page", 0}}).text.starts_with("PDF illisible : "));

  commands.engine().lock()->reset();
  // The Word document was still the active one and would be refused as an unreadable PDF. Going
  // back to the first document lets the absent engine be the reason for the error.
  ASSERT_TRUE(commands.call("activer_document", {{"id", 1}}).ok);
  for (const char* command : {"selection_manuelle", "mots_page"}) {
    const Reply no_engine = commands.call(command, frame(0, 0, 10, 10));
    EXPECT_TRUE(no_engine.text.starts_with("Le moteur PDF n'a pas pu être chargé."))
        << no_engine.text;
  }
}

TEST(PageWords, BoxesLineUpWithAnIndependentReader) {
  TempFolder folder;
  const std::string pdf = pdf::testing::one_page_pdf(
      {.content = "BT /F1 12 Tf 72 700 Td (Jean Dupont, 12 rue des Lilas) Tj 0 -20 Td "
                  "(Paul Martin) Tj ET"});
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, folder.write("page.pdf", pdf)), 1u);
  const Json boxes = answer_of(commands.call("mots_page", {{"page", 0}}));
  const std::vector<PopplerWord> words = pdf::testing::poppler_words_of(pdf);
  // The counts must agree before the loop, which pairs the two lists by position.
  ASSERT_EQ(boxes.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i].text);
    // A box is x, y, width and height, so its right edge is box[0] + box[2] and its bottom is
    // box[1] + box[3].
    const std::vector<double> box = boxes[i];
    ASSERT_EQ(box.size(), 4u);
    // Along the line within a point; across it, the engine's loose box holds poppler's
    // box drawn from the font's ascent and descent, and is at most a few points taller.
    EXPECT_NEAR(box[0], words[i].x_min, 1);
    EXPECT_NEAR(box[0] + box[2], words[i].x_max, 1);
    EXPECT_LE(box[1], words[i].y_min);
    EXPECT_GE(box[1] + box[3], words[i].y_max);
    EXPECT_LE(box[3], (words[i].y_max - words[i].y_min) + 4);
  }

  ASSERT_EQ(open_id(commands, folder.write("vide.pdf", pdf::testing::one_page_pdf({}))), 2u);
  // A page without text is a normal case and gives an empty list, whereas a page number past the
  // end is an error.
  EXPECT_EQ(commands.call("mots_page", {{"page", 0}}), Reply::answer("[]"));
  const Reply past = commands.call("mots_page", {{"page", 1}});
  EXPECT_TRUE(past.text.starts_with("Page introuvable")) << past.text;
}

}  // namespace
}  // namespace zephane::app::testing
