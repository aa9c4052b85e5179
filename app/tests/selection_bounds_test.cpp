// Indexes, ranges and coordinates from the interface, however hostile, never reach past
// what the document holds: each call is refused with a message or selects within bounds.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "selection_test_support.h"
#include "zephane/document/analysis_json.h"
#include "zephane/text/unicode.h"

namespace zephane::app::testing {
namespace {

// Each row of the tables below is a Call with the outcome it must have, and check sends it through
// the dispatcher and compares. The document must be opened first, since the selection commands act
// on the active one. Once the calls are done, the tests take the lock on the open documents and
// examine the selections that were stored, because an accepted call could still have kept a range
// or coordinate out of bounds.
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint32_t u32_max = std::numeric_limits<std::uint32_t>::max();
// Fits a double, so it is valid JSON, but exceeds the largest float, about 3.4e38.
constexpr double beyond_float = 1e39;
constexpr double float_max = std::numeric_limits<float>::max();

// What a call must answer: a pair without new ids, a pair with some, or an error that
// begins with the text (empty for an argument error, which names the key).
struct Expected {
  enum { nothing, some, error } kind;
  std::string error_start{};
};
const Expected nothing{Expected::nothing};
const Expected some{Expected::some};
// With the default empty start, any error text is accepted, since every string starts with the
// empty one.
Expected refused(std::string start = "") { return {Expected::error, std::move(start)}; }

struct Call {
  const char* name;
  const char* command;
  Json arguments;
  Expected expected;
};

// Rows are told apart by name in a failure, and one failing row does not stop the next.
void check(CommandHarness& commands, const Call& call) {
  SCOPED_TRACE(call.name);
  const Reply reply = commands.call(call.command, call.arguments);
  if (call.expected.kind == Expected::error) {
    EXPECT_FALSE(reply.ok) << reply.text;
    EXPECT_TRUE(reply.text.starts_with(call.expected.error_start)) << reply.text;
    // Leaves before pair_of, which would record a failure for a reply that is no pair.
    return;
  }
  const Pair pair = pair_of(reply);
  // Only whether new ids came back is compared, not which ones.
  EXPECT_EQ(pair.ids.empty(), call.expected.kind == Expected::nothing) << reply.text;
}

// Every manual selection lies inside its block, or on its page's characters.
void expect_selections_within(CommandHarness& commands) {
  auto documents = commands.documents().lock();
  for (const LoadedDocument& document : documents->list) {
    for (const document::Detection& selection : document.selections) {
      SCOPED_TRACE(selection.id);
      EXPECT_LE(selection.char_start, selection.char_end);
      // A selection without a block belongs to a page, so there is no block text to measure it
      // against.
      if (!selection.block) continue;
      // Must stop here on failure, as the next check indexes the blocks with this number.
      ASSERT_LT(*selection.block, document.analysis.blocks.size());
      // Positions count characters, not bytes, so accented text needs count_chars; an end equal to
      // the count is still inside.
      EXPECT_LE(selection.char_end,
                text::count_chars(document.analysis.blocks[*selection.block].text));
    }
  }
}

TEST(SelectionBounds, HostileTextRangesAndCells) {
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, app_fixture("note.txt")), 1u);
  // A row number of 100000 digits, far beyond any integer type.
  const std::string long_reference = "A" + std::string(100000, '9');
  // The limits fall in two stages. Block 4294967295 still fits 32 bits, so it is read and then not
  // found; 4294967296 is refused while the argument is read. A range is treated more gently: an
  // end past the text is accepted and still selects, while a start past it, or 40 to 26 backwards,
  // gives an empty answer and no error.
  const Call text_calls[] = {
      {"the largest block",
       "selection_texte",
       {{"bloc", u32_max}, {"debut", 0}, {"fin", 1}},
       refused("Bloc introuvable")},
      {"a block past 32 bits",
       "selection_texte",
       {{"bloc", 1ull << 32}, {"debut", 0}, {"fin", 1}},
       refused()},
      {"a negative block", "selection_texte", {{"bloc", -1}, {"debut", 0}, {"fin", 1}}, refused()},
      {"a block written with a fraction",
       "selection_texte",
       {{"bloc", 0.5}, {"debut", 0}, {"fin", 1}},
       refused()},
      {"a huge end", "selection_texte", {{"bloc", 0}, {"debut", 2}, {"fin", u64_max}}, some},
      {"a huge start",
       "selection_texte",
       {{"bloc", 0}, {"debut", u64_max}, {"fin", u64_max}},
       nothing},
      {"a reversed range", "selection_texte", {{"bloc", 0}, {"debut", 40}, {"fin", 26}}, nothing},
      {"a negative start", "selection_texte", {{"bloc", 0}, {"debut", -5}, {"fin", 26}}, refused()},
      {"a start beyond 64 bits",
       "selection_texte",
       {{"bloc", 0}, {"debut", 1e30}, {"fin", 26}},
       refused()},
  };
  for (const Call& call : text_calls) check(commands, call);

  for (const char* fixture : {"salaries.xlsx", "clients.csv"}) {
    SCOPED_TRACE(fixture);
    // Each opening changes the active document, so the calls below address this fixture.
    open_id(commands, app_fixture(fixture));
    // A CSV has no sheets to look up, so the largest sheet number selects there, while the
    // workbook answers that the sheet is not found.
    const bool workbook = std::string(fixture).ends_with("xlsx");
    // Several of these would name a real cell if a number wrapped: 18446744073709551617 is 2^64 +
    // 1 and would become row 1. XFD1048577 is one row past the last of an .xlsx sheet.
    const std::vector<std::string> odd_references = {
        "A0", "A-1",  "A4294967296",  "XFD1048577", "ZZZZZZZZZZZZ1", "A18446744073709551617", "",
        "!",  "0!A1", long_reference, "é1"};
    // A text that names no cell is skipped and gives an empty answer; a value of the wrong type
    // refuses the whole call.
    const Call cell_calls[] = {
        {"the largest sheet",
         "selection_cellules",
         {{"onglet", u32_max}, {"cellules", {"A2"}}, {"categorie", "personne"}},
         workbook ? refused("Onglet introuvable") : some},
        {"a sheet past 32 bits",
         "selection_cellules",
         {{"onglet", 1ull << 32}, {"cellules", {"A2"}}, {"categorie", "personne"}},
         refused()},
        {"references naming no cell",
         "selection_cellules",
         {{"onglet", 0}, {"cellules", odd_references}, {"categorie", "personne"}},
         nothing},
        {"references that are no texts",
         "selection_cellules",
         {{"onglet", 0}, {"cellules", {1, nullptr}}, {"categorie", "personne"}},
         refused()},
        {"a rule that is no text",
         "selection_cellules",
         {{"onglet", 0}, {"cellules", {"A2"}}, {"categorie", "personne"}, {"regle", 3}},
         refused()},
    };
    for (const Call& call : cell_calls) check(commands, call);
  }
  // Runs after both loops, so it covers what the text calls and the cell calls stored.
  expect_selections_within(commands);
}

TEST(SelectionBounds, HostilePagesAndCoordinates) {
  TempFolder folder;
  CommandHarness commands;
  ASSERT_EQ(open_id(commands, folder.write("page.pdf", text_pdf("Jean Dupont, 12 rue des Lilas"))),
            1u);
  // The parameters are Json and not numbers, so that -1, 65536 or a malformed point reaches the
  // command unchanged. Without the two points, the frame alone makes the selection.
  const auto frame = [](Json page, Json x, Json y, Json w, Json h, Json depart = nullptr,
                        Json arrivee = nullptr) {
    return Json{{"page", page},      {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"depart", depart},
                {"arrivee", arrivee}};
  };
  // Page 65535 fits 16 bits and is looked up in vain, while 65536 is refused as an argument. A
  // coordinate no float can hold is refused too, but the largest float itself is accepted. With
  // points given, one press on a word at (80, 76) is enough to select, however far off the release
  // lies; two points off the page select nothing.
  const Call calls[] = {
      {"the largest page", "selection_manuelle", frame(65535, 0, 0, 612, 792),
       refused("Page introuvable")},
      {"a page past 16 bits", "selection_manuelle", frame(65536, 0, 0, 612, 792), refused()},
      {"a negative page", "selection_manuelle", frame(-1, 0, 0, 612, 792), refused()},
      {"a width past the floats", "selection_manuelle", frame(0, 0, 0, beyond_float, 792),
       refused()},
      {"a point past the floats", "selection_manuelle",
       frame(0, 0, 0, 612, 792, {beyond_float, 0}, {0, 0}), refused()},
      {"a point of three numbers", "selection_manuelle",
       frame(0, 0, 0, 612, 792, {1, 2, 3}, {0, 0}), refused()},
      {"a point that is no number", "selection_manuelle",
       frame(0, 0, 0, 612, 792, {"1", 2}, {0, 0}), refused()},
      {"the largest frame", "selection_manuelle",
       frame(0, -float_max, -float_max, float_max, float_max), some},
      {"a frame far beyond the page", "selection_manuelle",
       frame(0, float_max, float_max, float_max, float_max), nothing},
      {"a frame drawn backwards", "selection_manuelle", frame(0, 600, 700, -500, -650), nothing},
      {"points far off the page", "selection_manuelle",
       frame(0, 0, 0, 1, 1, {-float_max, float_max}, {float_max, -float_max}), nothing},
      {"a press on a word, a release far off", "selection_manuelle",
       frame(0, 0, 0, 1, 1, {80, 76}, {-float_max, -float_max}), some},
      {"the largest page of words", "mots_page", {{"page", 65535}}, refused("Page introuvable")},
      {"words of a page past 16 bits", "mots_page", {{"page", 65536}}, refused()},
  };
  for (const Call& call : calls) check(commands, call);

  auto documents = commands.documents().lock();
  for (const document::Detection& selection : documents->list.front().selections) {
    SCOPED_TRACE(selection.text);
    // Looks at the written form because JSON has no infinity or NaN: a coordinate that overflowed
    // in a sum could not appear as a number.
    const Json written = Json::parse(document::detection_json(selection));
    for (const Json& rect : written["rects"]) {
      for (const char* member : {"x", "y", "w", "h"}) EXPECT_TRUE(rect[member].is_number());
    }
    // The area is optional, so it is checked only on the selections that have one.
    if (selection.area) {
      EXPECT_TRUE(written["area"][0].is_number());
    }
  }
}

}  // namespace
}  // namespace zephane::app::testing
