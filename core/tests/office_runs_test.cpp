/*
 * Checks how rewrite_paragraph_runs spreads replacements of character ranges over the runs of a
 * paragraph. Ranges count characters from the start of the paragraph, end excluded, across runs
 * with an event and inserted ones alike, but a text can be written back only to a run with an
 * event. Each case passes through `rewritten`, which starts from a map that already has entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "office/writing/paragraph_runs.h"

namespace zephane::office {
namespace {

Run text_run(std::uint64_t event, std::string text) {
  return Run{.event = event, .text = std::move(text)};
}
// Takes up positions in the paragraph but has no event, so a replacement that falls here must move
// to another run.
Run inserted(std::string text) { return Run{.event = std::nullopt, .text = std::move(text)}; }

std::map<std::uint64_t, std::string> rewritten(const std::vector<Run>& runs,
                                               const std::vector<RangeReplacement>& ranges) {
  // Event 1 holds an old text that a run with that event must overwrite. Event 99 belongs to no
  // run here and must come through unchanged.
  NewTexts new_texts{{1, "ancien"}, {99, "autre paragraphe"}};
  rewrite_paragraph_runs(runs, ranges, new_texts);
  return {new_texts.begin(), new_texts.end()};
}

TEST(ParagraphRuns, RangesLandInTheRunWhereTheyBegin) {
  struct Case {
    const char* what;
    std::vector<office::Run> runs;
    std::vector<RangeReplacement> ranges;
    std::map<std::uint64_t, std::string> expected;
  };
  // In the split value, range 5 to 11 starts in "Jean Du" and ends in "pont": the first run takes
  // the label and the second gets an empty text, not a missing entry. With A on 0 to 5 and B on 3
  // to 8, B covers what is left, 5 to 8, giving "AB89". In the next case B and C lie inside A and
  // are dropped, and F is cut at the end, character 10. "Éléonore" is 8 characters but 10 bytes in
  // UTF-8, so byte offsets would miss the range 4 to 12.
  const std::vector<Case> cases = {
      {"no range: every event gets its own text back",
       {text_run(1, "Jean "), inserted("\t"), text_run(3, "Dupont")},
       {},
       {{1, "Jean "}, {3, "Dupont"}, {99, "autre paragraphe"}}},
      {"a surname that is a run of its own",
       {text_run(1, "Jean "), text_run(3, "Dupont")},
       {{5, 11, "[P_1]"}},
       {{1, "Jean "}, {3, "[P_1]"}, {99, "autre paragraphe"}}},
      {"a value split over two runs",
       {text_run(1, "Jean Du"), text_run(3, "pont")},
       {{5, 11, "[P_1]"}},
       {{1, "Jean [P_1]"}, {3, ""}, {99, "autre paragraphe"}}},
      {"the first character of the span with an event takes the text",
       {text_run(1, "J"), inserted("\n"), text_run(3, "Dupont")},
       {{1, 8, "[P_1]"}},
       {{1, "J"}, {3, "[P_1]"}, {99, "autre paragraphe"}}},
      {"a span of a break and a tab goes to the text written before it",
       {text_run(1, "ab"), inserted("\n"), inserted("\t"), text_run(3, "cd")},
       {{2, 4, "X"}},
       {{1, "abX"}, {3, "cd"}, {99, "autre paragraphe"}}},
      {"at the start of the paragraph, to the first run with an event",
       {inserted("\t"), text_run(1, "ab"), text_run(3, "cd")},
       {{0, 1, "X"}},
       {{1, "Xab"}, {3, "cd"}, {99, "autre paragraphe"}}},
      {"a range starting inside an applied one comes after it",
       {text_run(1, "0123456789")},
       {{3, 8, "B"}, {0, 5, "A"}},
       {{1, "AB89"}, {99, "autre paragraphe"}}},
      {"a range inside an applied one, a repeat, an empty range and one past the end",
       {text_run(1, "0123456789")},
       {{0, 8, "A"}, {2, 4, "B"}, {0, 8, "C"}, {9, 9, "D"}, {10, 12, "E"}, {9, 40, "F"}},
       {{1, "A8F"}, {99, "autre paragraphe"}}},
      {"characters counted as Unicode scalar values",
       {text_run(1, "Mme Éléonore Noël")},
       {{4, 12, "[P]"}},
       {{1, "Mme [P] Noël"}, {99, "autre paragraphe"}}},
      {"runs without events write nothing",
       {inserted("\n"), inserted("\t")},
       {{0, 2, "X"}},
       {{1, "ancien"}, {99, "autre paragraphe"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rewritten(c.runs, c.ranges), c.expected);
  }
}

}  // namespace
}  // namespace zephane::office
