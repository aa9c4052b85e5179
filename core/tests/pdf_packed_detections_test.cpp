/*
 * Packs three findings of one page, then reads them back in two steps: add_persons lists the
 * people, and unpack_into rebuilds the detections using keys supplied by the caller. The whole
 * cycle runs with and without OCR, and the result is compared with detections built by hand from
 * the same inputs.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "pdf/reading/packed_detections.h"

namespace zephane::pdf {
namespace {

using detect::Category;
using detect::Finding;
using document::Box;
using document::Detection;

// What a page's detections come back as: their number kept through dropped findings,
// their texts whole, their rectangles measured from the page's top and, on a page read by
// OCR, their boxes beside; the keys of people come from the unification, in order.
TEST(PackedDetections, GiveBackEachDetectionAsPlaced) {
  // The offsets here are one higher than those passed to add (4 and 18 against 3 and 17), so the
  // comparison shows that the detections carry the ones given to add.
  const std::vector<Finding> findings = {
      {"Hélène Garçon", "Nom précédé d'une civilité", "PERSONNE:helenegarcon", 4, 18, true,
       Category::personne},
      {std::string(300, 'x'), "Format de date", "", 20, 320, false, Category::date},
      {"Jean", "Prénom connu", "PERSONNE:jean", 400, 404, true, Category::personne},
  };
  const std::vector<SpanRect> one_line = {{Box{10.5f, 700.25f, 80.0f, 712.0f}, 0}};
  const std::vector<SpanRect> two_lines = {{Box{10.0f, 600.0f, 300.0f, 611.5f}, 0},
                                           {Box{10.0f, 588.0f, 42.125f, 599.5f}, 40}};

  for (const bool ocr : {false, true}) {
    PackedDetections packed(2, 841.89f, ocr);
    // The first argument comes back at the end of the id, so the gaps in 1, 3, 200 must survive.
    // The page is given as 2 but the ids begin with p3, as they count pages from one.
    packed.add(1, 3, 17, findings[0], one_line);
    packed.add(3, 19, 319, findings[1], two_lines);
    packed.add(200, 399, 403, findings[2], one_line);
    EXPECT_EQ(packed.count(), 3u);

    std::vector<detect::PersonName> persons;
    packed.add_persons(persons);
    // The date finding is not a person, so two of the three are listed, in the order added.
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_EQ(persons[0].text, "Hélène Garçon");
    EXPECT_EQ(persons[0].key, "PERSONNE:helenegarcon");
    EXPECT_EQ(persons[1].text, "Jean");
    EXPECT_EQ(persons[1].key, "PERSONNE:jean");

    // Two people take the first two keys and the date takes none. Jean's key differs from the one
    // in his finding, which proves that the supplied key wins.
    std::vector<std::string> keys = {"PERSONNE:helenegarcon", "PERSONNE:jeangarcon", "left"};
    std::span<std::string> keys_left(keys);
    std::vector<Detection> detections;
    packed.unpack_into(detections, keys_left);
    // The span is advanced past the keys used, so the caller can pass the remainder on; here only
    // "left" remains.
    EXPECT_EQ(keys_left.size(), 1u);

    const auto placed = [&](std::string id, std::uint64_t start, std::uint64_t end,
                            const Finding& finding, std::string key,
                            const std::vector<SpanRect>& spans) {
      Detection d;
      d.id = std::move(id);
      d.page = 2;
      d.char_start = start;
      d.char_end = end;
      d.text = finding.text;
      d.category = finding.category;
      d.category_label = detect::category_label(finding.category);
      d.reason = finding.reason;
      d.key = std::move(key);
      d.enabled = finding.checked;
      d.ocr = ocr;
      for (const SpanRect& span : spans) {
        const Box& b = span.box;
        // Boxes measure upwards from the page's bottom, so the top edge is flipped: for one_line,
        // y is 841.89 - 712 = 129.89, with width 69.5 and height 11.75.
        d.rects.push_back({b[0], 841.89f - b[3], b[2] - b[0], b[3] - b[1]});
        if (ocr) d.boxes.push_back(b);
      }
      return d;
    };
    const std::vector<Detection> expected = {
        placed("p3-1", 3, 17, findings[0], "PERSONNE:helenegarcon", one_line),
        placed("p3-3", 19, 319, findings[1], "", two_lines),
        placed("p3-200", 399, 403, findings[2], "PERSONNE:jeangarcon", one_line),
    };
    EXPECT_EQ(detections, expected) << "ocr " << ocr;
  }
}

}  // namespace
}  // namespace zephane::pdf
