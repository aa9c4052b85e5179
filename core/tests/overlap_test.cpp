#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zephane/detect/detect.h"

namespace zephane::detect {
namespace {

Finding make(std::uint64_t start, std::uint64_t end, Category category,
             std::string reason = "règle") {
  Finding f;
  f.text = std::string(end - start, 'x');
  f.reason = std::move(reason);
  f.key = "K:" + std::to_string(start);
  f.start = start;
  f.end = end;
  f.category = category;
  return f;
}

struct Kept {
  std::uint64_t start;
  std::uint64_t end;
  std::string reason;
  friend bool operator==(const Kept&, const Kept&) = default;
};

std::vector<Kept> kept_of(const std::vector<Finding>& findings) {
  std::vector<Kept> out;
  for (const Finding& f : findings) out.push_back({f.start, f.end, f.reason});
  return out;
}

struct OverlapCase {
  const char* name;
  std::vector<Finding> input;
  std::vector<Kept> expected;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class ResolveOverlaps : public testing::TestWithParam<OverlapCase> {};

TEST_P(ResolveOverlaps, KeepsByPrioritySpanAndStart) {
  EXPECT_EQ(kept_of(resolve_overlaps(GetParam().input)), GetParam().expected);
}

const std::string user = "Ajouté par vous (toutes les occurrences)";

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveOverlaps,
    testing::Values(
        OverlapCase{"UserTermBeatsIban",
                    {make(0, 27, Category::iban, "iban"), make(0, 27, Category::terme, user)},
                    {{0, 27, user}}},
        OverlapCase{"UserTermInsideLongerNameKeepsTheNameWhole",
                    {make(0, 11, Category::personne, "nom"), make(5, 11, Category::personne, user)},
                    {{0, 11, "nom"}}},
        OverlapCase{"UserTermInsideEmailKeepsTheAddressWhole",
                    {make(5, 11, Category::personne, user), make(0, 23, Category::email, "mail")},
                    {{0, 23, "mail"}}},
        OverlapCase{"UserTermPartlyOverlappingANameStillWins",
                    {make(0, 11, Category::personne, "nom"), make(5, 15, Category::personne, user)},
                    {{5, 15, user}}},
        OverlapCase{"IbanBeatsLongerTelephone",
                    {make(0, 40, Category::telephone, "tel"), make(5, 20, Category::iban, "iban")},
                    {{5, 20, "iban"}}},
        OverlapCase{"SameCategoryLongerWins",
                    {make(0, 5, Category::lieu, "court"), make(2, 12, Category::lieu, "long")},
                    {{2, 12, "long"}}},
        OverlapCase{"EqualLengthEarlierWins",
                    {make(4, 9, Category::lieu, "later"), make(2, 7, Category::lieu, "earlier")},
                    {{2, 7, "earlier"}}},
        OverlapCase{"AdjacentBothStay",
                    {make(5, 9, Category::date, "b"), make(0, 5, Category::date, "a")},
                    {{0, 5, "a"}, {5, 9, "b"}}},
        OverlapCase{"LowPriorityOutsideStays",
                    {make(0, 10, Category::iban, "iban"), make(20, 25, Category::date, "date")},
                    {{0, 10, "iban"}, {20, 25, "date"}}},
        OverlapCase{
            "SameSpanSameCategoryFirstFromEngineWins",
            {make(2, 13, Category::personne, "civilité"), make(2, 13, Category::personne, "prénom"),
             make(2, 13, Category::personne, "fonction")},
            {{2, 13, "civilité"}}},
        OverlapCase{"DroppedWholeNeverCut",
                    {make(0, 6, Category::email, "mail"), make(4, 12, Category::date, "date"),
                     make(10, 14, Category::telephone, "tel")},
                    {{0, 6, "mail"}, {10, 14, "tel"}}},
        // An empty span overlaps only a span that holds it strictly inside; among kept
        // findings with one start, the one kept first comes first.
        OverlapCase{"EmptySpansOverlapOnlyFromInside",
                    {make(0, 0, Category::date, "at start"), make(5, 5, Category::date, "inside"),
                     make(0, 10, Category::iban, "iban"), make(10, 10, Category::date, "at end"),
                     make(10, 10, Category::date, "again"), make(25, 25, Category::iban, "point"),
                     make(20, 30, Category::date, "around")},
                    {{0, 10, "iban"},
                     {0, 0, "at start"},
                     {10, 10, "at end"},
                     {10, 10, "again"},
                     {25, 25, "point"}}},
        OverlapCase{"Empty", {}, {}}),
    [](const testing::TestParamInfo<OverlapCase>& param_info) { return param_info.param.name; });

TEST(ResolveOverlaps, LongListKeepsStableOrderAmongEquals) {
  // More than twenty findings: equal ones keep the engine's order whatever the sort used.
  std::vector<Finding> input;
  for (int i = 0; i < 30; ++i) input.push_back(make(0, 4, Category::lieu, std::to_string(i)));
  input.push_back(make(100, 104, Category::lieu, "seul"));
  EXPECT_EQ(kept_of(resolve_overlaps(input)), (std::vector<Kept>{{0, 4, "0"}, {100, 104, "seul"}}));
}

TEST(FindingPriority, UserPrefixIsBytewise) {
  EXPECT_EQ(finding_priority(make(0, 1, Category::date, "Ajouté par vous")), 100);
  EXPECT_EQ(finding_priority(make(0, 1, Category::date, "ajouté par vous")), 30);
  EXPECT_EQ(finding_priority(make(0, 1, Category::iban, "x")), 90);
}

}  // namespace
}  // namespace zephane::detect
