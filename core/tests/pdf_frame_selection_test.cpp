// What a drag or a drawn frame selects over a page's characters.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pdf/selection/frame_detections.h"
#include "zephane/document/analysis_json.h"

namespace zephane::pdf {
namespace {

using Json = nlohmann::json;

// Boxes measure y upwards from the page's bottom, while frames and points measure it downwards
// from the top. This height converts between the two: a y of 100 from the top is 692 in a box. The
// expected numbers in the tests below depend on these three values.
constexpr float page_height = 792;
constexpr float char_width = 6;
constexpr float line_height = 10;

// Lines as the engine lists them: each drawn character 6 points wide and 10 tall from
// x = 72, a space as a generated " ", and a generated "\r", "\n" between lines. Line k
// lies 20·k points below the first, whose top is at 82 points from the page's top.
std::vector<PageChar> lines_of(const std::vector<std::string>& lines) {
  std::vector<PageChar> chars;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The pair goes between lines and not after the last, so a line's end offset excludes its
    // break and the last line ends at the list's size.
    if (k > 0) {
      chars.push_back({.text = "\r", .generated = true});
      chars.push_back({.text = "\n", .generated = true});
    }
    // The first line's top is 792 - 82 = 710 and its bottom 700, which is 82 to 92 from the page's
    // top.
    const float top = page_height - 82 - 20 * static_cast<float>(k);
    float left = 72;
    for (const char c : lines[k]) {
      if (c == ' ') {
        // The generated characters carry no box here, so a selection that contains them cannot owe
        // them to their position.
        chars.push_back({.text = " ", .generated = true});
      } else {
        chars.push_back({.text = std::string(1, c),
                         .box = document::Box{left, top - line_height, left + char_width, top}});
      }
      // Spaces advance too, so column n starts at 72 + 6·n whatever the text; on() relies on this.
      left += char_width;
    }
  }
  return chars;
}

// Offsets count the line breaks: the lines span 0 to 11, 13 to 24 and 26 to 37, ends excluded.
// "Dupont" is therefore 5 to 11 and "Martin" 18 to 24.
const std::vector<PageChar> three_lines = lines_of({"Jean Dupont", "Paul Martin", "Anne Durand"});

// The middle of the character at `column` of line `line`, from the page's top left.
PagePoint on(std::size_t line, std::size_t column) {
  // 3 is half a character's width, and 87 is the first line's top at 82 plus half its height.
  // on(1, 6) gives (111, 107), the middle of the "a" of "Martin".
  return {72 + char_width * static_cast<float>(column) + 3, 87 + 20 * static_cast<float>(line)};
}

// The part of a detection the selection tests compare. `start` and `end` are offsets into the
// character list, `end` excluded, and the defaulted equality lets whole vectors go into EXPECT_EQ.
struct Selected {
  std::string text;
  std::uint64_t start;
  std::uint64_t end;
  friend bool operator==(const Selected&, const Selected&) = default;
};

std::vector<Selected> selected(const std::vector<document::Detection>& detections) {
  std::vector<Selected> out;
  for (const document::Detection& d : detections) out.push_back({d.text, d.char_start, d.char_end});
  return out;
}

// A frame is x, y, width and height from the page's top left. Either point can be left out, which
// the table uses to show that the frame counts unless both are given.
FrameRequest drag(document::Rect frame, std::optional<PagePoint> depart = std::nullopt,
                  std::optional<PagePoint> arrivee = std::nullopt) {
  return {.page = 0, .frame = frame, .depart = depart, .arrivee = arrivee};
}

TEST(FrameSelection, WhatADragOrAFrameSelects) {
  // Too small and too far from the text to select anything, so a result in a row that uses it can
  // come only from the press and release points.
  const document::Rect nowhere{500, 500, 2, 2};
  // A short line above a long one: the release point lies 24 points right of the first
  // and 9 points above the second.
  const std::vector<PageChar> short_over_long = lines_of({"Jean", "Paul Martin"});
  struct Case {
    const char* name;
    FrameRequest request;
    std::vector<Selected> expected;
    // Held by reference, so a row that replaces the default must name a vector that outlives
    // `cases`, as `short_over_long` does.
    const std::vector<PageChar>& chars = three_lines;
  };
  // A frame takes characters by their centres: from x = 100, column 4 (centre 99) is out and
  // column 5 (centre 105) is in. For a release at (120, 93) over the short line, 24 across and 1
  // down to "Jean" beats 9 down to "Martin", because vertical distance weighs eight times: 8
  // against 72. In the tie, y = 97 lies 5 points from both lines, and "Dupont" comes first.
  const Case cases[] = {
      {"a frame over the right half of three lines gives one selection a line",
       drag({100, 80, 200, 55}),
       {{"Dupont", 5, 11}, {"Martin", 18, 24}, {"Durand", 31, 37}}},
      {"a frame over three whole lines gives one selection across them",
       drag({60, 80, 300, 55}),
       {{"Jean Dupont\r\nPaul Martin\r\nAnne Durand", 0, 37}}},
      {"press on a word, release on another two lines below",
       drag(nowhere, on(0, 7), on(2, 2)),
       {{"Dupont\r\nPaul Martin\r\nAnne", 5, 30}}},
      {"release before the press point in reading order",
       drag(nowhere, on(2, 2), on(0, 7)),
       {{"Dupont\r\nPaul Martin\r\nAnne", 5, 30}}},
      {"press and release inside one word give the word",
       drag(nowhere, on(1, 6), on(1, 8)),
       {{"Martin", 18, 24}}},
      {"a release on empty space ends with the nearest word, a line weighing eight",
       drag(nowhere, on(0, 1), PagePoint{200, 87}),
       {{"Jean Dupont", 0, 11}}},
      {"a line away weighs more than a word away",
       drag(nowhere, on(1, 1), PagePoint{120, 93}),
       {{"Jean\r\nPaul", 0, 10}},
       short_over_long},
      {"a release equally near two lines goes to the earlier character",
       drag(nowhere, on(2, 1), PagePoint{75 + 6 * 5, 97}),
       {{"Dupont\r\nPaul Martin\r\nAnne", 5, 30}}},
      {"a press 1.4 points left of a box selects its word",
       drag(nowhere, PagePoint{70.6f, 87}, PagePoint{70.6f, 87}),
       {{"Jean", 0, 4}}},
      {"a press 1.6 points away draws a frame instead",
       drag(nowhere, PagePoint{70.4f, 87}, PagePoint{70.4f, 87}),
       {}},
      {"a press without a release draws a frame",
       drag({100, 80, 200, 15}, on(0, 0)),
       {{"Dupont", 5, 11}}},
      {"a release without a press draws a frame",
       drag({100, 80, 200, 15}, {}, on(0, 0)),
       {{"Dupont", 5, 11}}},
      {"a frame 3 points tall chooses as a 6-point one with the same middle",
       drag({60, 105.5f, 300, 3}),
       {{"Paul Martin", 13, 24}}},
      {"the centres of a line 3.5 points from the middle of a short frame are left out",
       drag({60, 109, 300, 3}),
       {}},
      {"a frame 20 by 4 points over no text selects nothing", drag({300, 300, 20, 4}), {}},
      {"a frame 5 points wide over no text selects nothing", drag({300, 300, 5, 40}), {}},
  };
  for (const Case& c : cases) {
    // Names the row in any failure message, since all rows share the same assertions.
    SCOPED_TRACE(c.name);
    const std::vector<document::Detection> found =
        frame_selections(c.chars, false, page_height, c.request);
    EXPECT_EQ(selected(found), c.expected);
    for (const document::Detection& d : found) {
      EXPECT_EQ(d.category, detect::Category::manuel);
      EXPECT_EQ(d.reason, "Sélectionné à la main");
      EXPECT_TRUE(d.id.empty());
    }
  }
}

// The frame spans y 80 to 115, so it holds the line centres 87 and 107 but not 127. One selection
// then has one rectangle a line, each 11 × 6 = 66 points wide. Both sides are parsed, so member
// order and spacing in the text don't matter.
TEST(FrameSelection, ATextSelectionAsTheInterfaceReceivesIt) {
  const std::vector<document::Detection> found =
      frame_selections(three_lines, false, page_height, drag({60, 80, 300, 35}));
  // An ASSERT, because found[0] below would read past the end of an empty vector.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Json::parse(document::detection_json(found[0])), Json::parse(R"json({
    "id": "", "page": 0, "char_start": 0, "char_end": 24,
    "text": "Jean Dupont\r\nPaul Martin", "category": "manuel",
    "category_label": "Sélection manuelle", "reason": "Sélectionné à la main",
    "key": "TEXTE:jeandupontpaulmartin",
    "rects": [{"x": 72, "y": 82, "w": 66, "h": 10}, {"x": 72, "y": 102, "w": 66, "h": 10}],
    "enabled": true, "area": null, "boxes": [], "ocr": false,
    "block": null, "cell": null, "general": null})json"));
}

TEST(FrameSelection, OnAPageReadByOcrTheRectanglesGrow) {
  const std::vector<document::Detection> found =
      frame_selections(three_lines, true, page_height, {.page = 3, .frame = {100, 80, 200, 15}});
  ASSERT_EQ(found.size(), 1u);
  const document::Detection& d = found[0];
  EXPECT_EQ(d.page, 3u);
  EXPECT_EQ(d.reason, "Sélectionné à la main (texte lu par OCR)");
  EXPECT_TRUE(d.ocr);
  // Dupont's box [102, 700, 138, 710], 10 points tall.
  ASSERT_EQ(d.boxes.size(), 1u);
  // The box grows by 1.2 points on the left, 3 on the right and 1 above and below. The rectangle
  // is the same area seen from the top: y = 792 - 711 = 81, width 141 - 100.8 = 40.2. The
  // tolerance absorbs float rounding.
  EXPECT_NEAR(d.boxes[0][0], 100.8, 1e-4);
  EXPECT_NEAR(d.boxes[0][1], 699, 1e-4);
  EXPECT_NEAR(d.boxes[0][2], 141, 1e-4);
  EXPECT_NEAR(d.boxes[0][3], 711, 1e-4);
  ASSERT_EQ(d.rects.size(), 1u);
  EXPECT_NEAR(d.rects[0].x, 100.8, 1e-4);
  EXPECT_NEAR(d.rects[0].y, 81, 1e-4);
  EXPECT_NEAR(d.rects[0].w, 40.2, 1e-4);
  EXPECT_NEAR(d.rects[0].h, 12, 1e-4);
}

// The press and release at (75, 187) are far from the page's only line, so the frame decides, and
// it starts below that line's centre at 87. `area` is in box coordinates: 792 - 145 = 647 and 792
// - 100 = 692.
TEST(FrameSelection, AFrameOverNoTextIsAZone) {
  const std::vector<document::Detection> found = frame_selections(
      lines_of({"Jean Dupont"}), false, page_height, drag({72, 100, 120, 45}, on(5, 0), on(5, 0)));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Json::parse(document::detection_json(found[0])), Json::parse(R"json({
    "id": "", "page": 0, "char_start": 0, "char_end": 0, "text": "Zone de 120 × 45 pt",
    "category": "zone", "category_label": "Zone sans texte",
    "reason": "Zone sans texte sélectionnée à la main (image, signature, scan…)",
    "key": "ZONE:0:72:100", "rects": [{"x": 72, "y": 100, "w": 120, "h": 45}],
    "enabled": true, "area": [72, 647, 192, 692], "boxes": [], "ocr": false,
    "block": null, "cell": null, "general": null
})json"));

  // Halves go to the even neighbour, in the label and the key alike: 120.5 gives 120, 45.5 gives
  // 46, 72.5 gives 72. `ocr` stays false even on a page read by OCR, since a zone holds no text.
  const std::vector<document::Detection> halves =
      frame_selections({}, true, page_height, {.page = 2, .frame = {72.5f, 100.5f, 120.5f, 45.5f}});
  ASSERT_EQ(halves.size(), 1u);
  EXPECT_EQ(halves[0].text, "Zone de 120 × 46 pt");
  EXPECT_EQ(halves[0].key, "ZONE:2:72:100");
  EXPECT_FALSE(halves[0].ocr);
}

TEST(FrameSelection, WholePointsRoundHalvesToEven) {
  // -0.4 must give "0" without a minus sign, and the largest float must be written out in full, 39
  // digits with no exponent.
  const std::pair<float, const char*> cases[] = {
      {0, "0"},
      {0.5f, "0"},
      {1.5f, "2"},
      {2.5f, "2"},
      {119.49f, "119"},
      {-0.4f, "0"},
      {-2.5f, "-2"},
      {-3.5f, "-4"},
      {1e10f, "10000000000"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(whole_points(value), expected) << value;
}

// Coordinates come from the interface: whatever they are, every selection lies within the
// page's characters and every number it carries is one.
TEST(FrameSelection, HostileCoordinatesSelectWithinThePage) {
  constexpr float huge = std::numeric_limits<float>::max();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  std::vector<PageChar> odd_boxes = three_lines;
  // These replace the boxes of "e" and "a" in "Jean"; the characters' texts stay intact.
  odd_boxes[1].box = document::Box{nan, nan, nan, nan};
  odd_boxes[2].box = document::Box{inf, -inf, -inf, inf};
  const std::vector<PageChar> lists[] = {three_lines, odd_boxes, {}};
  const FrameRequest requests[] = {
      drag({huge, huge, huge, huge}),
      drag({-huge, -huge, huge, huge}),
      drag({0, 0, -300, -300}),
      drag({400, 300, -300, -250}),
      drag({nan, nan, nan, nan}),
      drag({inf, -inf, inf, inf}),
      drag({0, 0, 612, 792}, PagePoint{huge, -huge}, PagePoint{-huge, huge}),
      drag({0, 0, 612, 792}, PagePoint{nan, nan}, PagePoint{nan, nan}),
      drag({0, 0, 612, 792}, on(0, 1), PagePoint{nan, inf}),
      drag({0, 0, 612, 792}, on(0, 1), PagePoint{-huge, -huge}),
      drag({-huge, 0, huge, 1}),
  };
  // By reference, because the loop recognises `odd_boxes` by its address in `lists`; a copy would
  // never match.
  for (const std::vector<PageChar>& chars : lists) {
    for (const FrameRequest& request : requests) {
      // A request that selects nothing passes here without a check, so the expectations after the
      // loops pin exact results.
      for (const document::Detection& d : frame_selections(chars, false, page_height, request)) {
        EXPECT_LE(d.char_start, d.char_end);
        EXPECT_LE(d.char_end, chars.size());
        // Boxes that are no numbers give rectangles that are none, as in the analysis.
        if (&chars == &lists[1]) continue;
        const Json written = Json::parse(document::detection_json(d));
        for (const Json& rect : written["rects"]) {
          for (const char* member : {"x", "y", "w", "h"}) EXPECT_TRUE(rect[member].is_number());
        }
        if (d.area) {
          for (const Json& corner : written["area"]) EXPECT_TRUE(corner.is_number());
        }
      }
    }
  }
  // x plus width overflows to infinity here; the result is neither text nor a zone.
  EXPECT_TRUE(frame_selections(three_lines, false, page_height, drag({huge, 0, huge, 10})).empty());
  // The press hits the sound box of "J", and the word's limits come from the text, so "Jean" is
  // whole despite its two bad boxes.
  EXPECT_EQ(selected(frame_selections(odd_boxes, false, page_height,
                                      drag({60, 80, 300, 15}, on(0, 0), on(0, 0)))),
            (std::vector<Selected>{{"Jean", 0, 4}}));
  // By frame, the two characters with bad boxes are left out and split the line in two, whereas
  // the space, which has no box either, does not split "n Dupont".
  EXPECT_EQ(selected(frame_selections(odd_boxes, false, page_height, drag({60, 80, 300, 15}))),
            (std::vector<Selected>{{"J", 0, 1}, {"n Dupont", 3, 11}}));
}

}  // namespace
}  // namespace zephane::pdf
