// Passages marked by hand in Office and text documents, the numbering of every manual
// selection, and their removal.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "selection_test_support.h"
#include "selections/text_trimming.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::app::testing {
namespace {

// Characters [start, end) of a UTF-8 text.
std::string utf8_chars(const std::string& text, std::uint64_t start, std::uint64_t end) {
  std::string out;
  std::uint64_t position = 0;
  // position counts characters while offset counts bytes: a four-byte character moves offset by 4
  // and position by 1. Decoding starts from the beginning each time because characters vary in
  // width, and an end past the text just returns what is there.
  for (std::size_t offset = 0; offset < text.size(); ++position) {
    const text::DecodedChar c = text::decode_at(text, offset);
    if (position >= start && position < end) text::append_utf8(out, c.code_point);
    offset += c.length;
  }
  return out;
}

TEST(TextTrimming, EdgeSpacesAndPunctuationAreDropped) {
  struct Case {
    std::u32string text;
    std::uint64_t debut, fin;
    std::u32string kept;
  };
  // Only some signs are dropped at the edges. Quotation marks, brackets, dashes, full stops and
  // spaces go, while #, +, %, € and & stay because they carry meaning next to a value. Signs
  // inside the passage are kept, so "M. Dupont" keeps its full stop. The later rows cover ranges
  // that are too long, empty or reversed, up to the largest 64-bit value.
  const Case cases[] = {
      {U"« M. Dupont »", 0, 13, U"M. Dupont"},
      {U"(12 €)", 0, 6, U"12 €"},
      {U"-15 %", 0, 5, U"15 %"},
      {U"#42.", 0, 4, U"#42"},
      {U"«+33 6», @home, £5&", 0, 19, U"+33 6», @home, £5&"},
      {U" « … » — ", 0, 9, U""},
      {U"avant Dupont", 6, 1000, U"Dupont"},
      {U"Dupont", 6, 6, U""},
      {U"Dupont", 4, 2, U""},
      {U"Dupont", std::numeric_limits<std::uint64_t>::max(), 3, U""},
      {U"Dupont", 0, std::numeric_limits<std::uint64_t>::max(), U"Dupont"},
      {U"", 0, 5, U""},
  };
  for (const Case& c : cases) {
    const TextRange range = trimmed_selection(c.text, c.debut, c.fin);
    // Holds for empty and reversed requests too: 4 to 2 must come back as an ordered, empty range,
    // since the subtraction below is unsigned and would wrap.
    EXPECT_LE(range.start, range.end);
    EXPECT_LE(range.end, c.text.size());
    // substr throws if its start lies beyond the text, which the two bounds above rule out.
    EXPECT_EQ(c.text.substr(range.start, range.end - range.start), c.kept)
        << c.debut << " " << c.fin;
  }
}

TEST(TextSelection, OffsetsCountCharactersAndTheSelectionIsExported) {
  struct Case {
    const char* fixture;
    std::uint32_t bloc;
    std::uint64_t debut, fin;  // around the passage, spaces included
    std::uint64_t start, end;
    std::string text;
  };
  // The text file opens with a character outside the BMP, four bytes in UTF-8.
  const Case cases[] = {
      {"note.txt", 0, 25, 42, 26, 42, "Martine Dubreuil"},
      {"convocation.docx", 1, 8, 24, 9, 23, "Rémi Castagnet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // A new harness for each case keeps the first document id at 1 and the first selection at m1.
    CommandHarness commands;
    ASSERT_EQ(open_id(commands, app_fixture(c.fixture)), 1u);
    const Pair pair = pair_of(
        commands.call("selection_texte", {{"bloc", c.bloc}, {"debut", c.debut}, {"fin", c.fin}}));
    ASSERT_EQ(pair.ids, std::vector<std::string>{"m1"});
    // Compares the whole object, so a field added to detections must be added here too. A passage
    // in a text block has no page geometry: rects and boxes are empty, area is null, and block
    // with the two character offsets locates it.
    EXPECT_EQ(pair.analysis["detections"].back(), Json({{"id", "m1"},
                                                        {"page", 0},
                                                        {"char_start", c.start},
                                                        {"char_end", c.end},
                                                        {"text", c.text},
                                                        {"category", "manuel"},
                                                        {"category_label", "Sélection manuelle"},
                                                        {"reason", "Sélectionné à la main"},
                                                        {"key", "TEXTE:" + text::match_key(c.text)},
                                                        {"rects", Json::array()},
                                                        {"enabled", true},
                                                        {"area", nullptr},
                                                        {"boxes", Json::array()},
                                                        {"ocr", false},
                                                        {"block", c.bloc},
                                                        {"cell", nullptr},
                                                        {"general", nullptr}}));
    // Cuts the passage out of the block again with a separate decoder, which ties the reported
    // offsets to the reported text.
    EXPECT_EQ(utf8_chars(pair.analysis["blocks"][c.bloc]["text"], c.start, c.end), c.text);

    const std::string copy = read_back(exported_copy(commands, {"m1"}));
    // An empty copy would also lack the passage, so the next check alone would prove nothing.
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(copy.find(c.text), std::string::npos) << copy;
  }
}

TEST(TextSelection, ARangeStaysInsideItsBlock) {
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("convocation.docx")), 1u);
  // An end far past the block is cut to its length, here 35 characters, and does not run on into
  // the next block.
  const Pair whole =
      pair_of(commands.call("selection_texte", {{"bloc", 0}, {"debut", 0}, {"fin", 1u << 31}}));
  ASSERT_EQ(whole.ids.size(), 1u);
  const Json selection = whole.analysis["detections"].back();
  EXPECT_EQ(selection["text"], "Convocation à l'entretien préalable");
  EXPECT_EQ(selection["char_end"], 35);
  EXPECT_EQ(selection["block"], 0);

  const std::size_t blocks = whole.analysis["blocks"].size();
  // The end of a range is clipped but the block number is not: the last index works, and one past
  // it is refused.
  const Pair last = pair_of(
      commands.call("selection_texte", {{"bloc", blocks - 1}, {"debut", 0}, {"fin", 1000}}));
  EXPECT_EQ(last.ids, std::vector<std::string>{"m2"});
  const Reply past = commands.call("selection_texte", {{"bloc", blocks}, {"debut", 0}, {"fin", 4}});
  EXPECT_EQ(past, Reply::error("Bloc introuvable"));
}

TEST(TextSelection, IdsAreNeverGivenTwiceAndEveryKindSharesThem) {
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("salaries.xlsx")), 1u);
  const Json cells = {{"onglet", 0}, {"cellules", {"A2", "A3"}}, {"categorie", "personne"}};
  // One call that selects two cells takes two numbers from the counter that text passages also
  // use, so the passage below becomes m3.
  EXPECT_EQ(pair_of(commands.call("selection_cellules", cells)).ids,
            (std::vector<std::string>{"m1", "m2"}));
  const Json passage = {{"bloc", 3}, {"debut", 0}, {"fin", 3}};
  const Pair text = pair_of(commands.call("selection_texte", passage));
  EXPECT_EQ(text.ids, std::vector<std::string>{"m3"});

  // Removal answers with the analysis alone, unlike a selection, which answers with the analysis
  // and the new ids.
  const Json removed = answer_of(commands.call("retirer_selection", {{"id", "m2"}}));
  ASSERT_TRUE(removed.is_object());
  EXPECT_TRUE(detection_with_id(removed, "m2").is_null());
  EXPECT_EQ(removed["detections"].back()["id"], "m3");

  // The same passage again: a new id, the same entity.
  const Pair again = pair_of(commands.call("selection_texte", passage));
  EXPECT_EQ(again.ids, std::vector<std::string>{"m4"});
  // The key depends on the text and not on the id, so both selections of the passage stand for one
  // entity.
  EXPECT_EQ(detection_with_id(again.analysis, "m4")["key"],
            detection_with_id(again.analysis, "m3")["key"]);

  // Manual selections come after every found detection, in the order they were made.
  std::vector<std::string> ids;
  for (const Json& detection : again.analysis["detections"]) ids.push_back(detection["id"]);
  const auto first_manual = std::ranges::find(ids, "m1");
  // Compares everything from m1 to the end of the list, so a found detection placed among the
  // manual ones would fail here.
  EXPECT_EQ(std::vector<std::string>(first_manual, ids.end()),
            (std::vector<std::string>{"m1", "m3", "m4"}));

  // An id that names no manual selection, an engine detection's among them, removes nothing.
  for (const std::string& id :
       {ids.front(), std::string("m2"), std::string("M1"), std::string("m1 "), std::string()}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(answer_of(commands.call("retirer_selection", {{"id", id}})), again.analysis);
  }
  // Nothing selected: the unchanged analysis and no id, and the counter keeps its place.
  const Pair nothing =
      pair_of(commands.call("selection_texte", {{"bloc", 3}, {"debut", 3}, {"fin", 3}}));
  EXPECT_EQ(nothing.analysis, again.analysis);
  EXPECT_TRUE(nothing.ids.empty());
  // Had the empty selection used up a number, this one would be m6.
  EXPECT_EQ(pair_of(commands.call("selection_texte", passage)).ids, std::vector<std::string>{"m5"});
}

TEST(TextSelection, Refusals) {
  CommandHarness commands;
  for (const char* command : {"selection_texte", "retirer_selection", "selection_cellules",
                              "selection_manuelle", "mots_page"}) {
    // One object carries the arguments of all five commands, so none can fail for a missing
    // argument before it reaches the check for an open document.
    const Json arguments = {{"bloc", 0},   {"debut", 0},
                            {"fin", 1},    {"id", "m1"},
                            {"onglet", 0}, {"cellules", {"A1"}},
                            {"x", 0},      {"categorie", "terme"},
                            {"y", 0},      {"w", 10},
                            {"h", 10},     {"page", 0}};
    EXPECT_EQ(commands.call(command, arguments), Reply::error("Aucun document ouvert.")) << command;
  }

  ASSERT_EQ(open_id(commands, app_fixture("trois-pages.pdf")), 1u);
  // A PDF is refused for its kind, even though block 0 and the range look usable.
  EXPECT_EQ(
      commands.call("selection_texte", {{"bloc", 0}, {"debut", 0}, {"fin", 4}}),
      Reply::error("Sélection de texte réservée aux documents Word, Excel, PowerPoint et texte."));

  ASSERT_EQ(open_id(commands, app_fixture("note.txt")), 2u);
  // Swaps the content of the document just opened for bytes that start like a ZIP package but hold
  // no readable one, and declares it a Word file. This reaches a failure that opening the file
  // normally would have caught earlier. The lock lasts for this statement only, so the command
  // that follows can take it.
  commands.documents().lock()->list.back().input =
      document::OpenedInput{.bytes = "PK\x03\x04 abîmé",
                            .out_ext = "docx",
                            .kind = document::OfficeInput{document::DocumentKind::word}};
  const Reply unreadable =
      commands.call("selection_texte", {{"bloc", 0}, {"debut", 0}, {"fin", 4}});
  EXPECT_FALSE(unreadable.ok);
  EXPECT_FALSE(unreadable.text.empty());
  // A read that fails must not leave a selection behind, or later analyses would include a passage
  // that was never located.
  EXPECT_TRUE(commands.documents().lock()->list.back().selections.empty());
}

}  // namespace
}  // namespace zephane::app::testing
