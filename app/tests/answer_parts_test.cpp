#include "host/answer_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json_spans.h"
#include "common/json_text.h"

namespace zephane::app {
namespace {

TEST(JsonSpans, FindsMembersAndElementsWhereTheyLie) {
  const std::string object = R"( {"a": 1, "b\"c": "x\\\"}]y", "d": [1, {"e": [2]}], "f": null} )";
  const auto members = json_members(object);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 4u);
  EXPECT_EQ((*members)[1].key, R"(b\"c)");
  EXPECT_EQ((*members)[1].value, R"("x\\\"}]y")");
  EXPECT_EQ((*members)[2].value, R"([1, {"e": [2]}])");
  EXPECT_EQ(json_member(object, "f"), "null");
  EXPECT_FALSE(json_member(object, "g"));
  const auto elements = json_elements((*members)[2].value);
  ASSERT_TRUE(elements);
  EXPECT_EQ(*elements, (std::vector<std::string_view>{"1", R"({"e": [2]})"}));
  EXPECT_EQ(json_elements("[]"), std::vector<std::string_view>{});
  EXPECT_EQ(json_integer("-12"), -12);
  EXPECT_FALSE(json_integer("1.5"));
  EXPECT_FALSE(json_integer("null"));
}

TEST(JsonSpans, TextsThatAreNotJsonGiveNone) {
  for (const std::string text : {"", "{", R"({"a":1)", R"({"a" 1})", R"({"a":1,})", "[1,]", "[1 2]",
                                 R"(["a)", R"(["a\"])", "[}", R"({"a":[1}})", "[1] 2"}) {
    EXPECT_FALSE(json_value(text) && json_elements(text)) << text;
    EXPECT_FALSE(json_members(text)) << text;
  }
}

// The value the page makes of the parts: the first, then each slice's items put at the end
// of the list it names.
OrderedJson put_together(const std::vector<std::string>& parts) {
  OrderedJson value = OrderedJson::parse(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const OrderedJson slice = OrderedJson::parse(parts[i]);
    OrderedJson* list = &value;
    for (const OrderedJson& step : slice["at"]) {
      list =
          step.is_string() ? &(*list)[step.get<std::string>()] : &(*list)[step.get<std::size_t>()];
    }
    for (const OrderedJson& item : slice["items"]) list->push_back(item);
  }
  return value;
}

OrderedJson detection(int n, int page, int block) {
  std::string id = "d";
  id += std::to_string(n);
  std::string text = "Jean \"JD\" Dupont é";
  text += std::to_string(n);
  return {{"id", std::move(id)},
          {"page", page},
          {"text", std::move(text)},
          {"block", std::move(block)},
          {"cell", nullptr}};
}

TEST(AnswerParts, ALongAnswerCrossesInSlicesThatMakeItAgain) {
  OrderedJson detections = OrderedJson::array();
  OrderedJson cells = OrderedJson::array();
  for (int n = 0; n < 300; ++n) {
    detections.push_back(detection(n, n / 10, n));
    cells.push_back({{"row", n + 1}, {"col", 1}, {"text", "x"}, {"block", n}});
  }
  const OrderedJson answer = {
      {"id", 3},
      {"analysis",
       {{"pages", OrderedJson::array()},
        {"detections", detections},
        {"format", "csv"},
        {"sheets", {{{"name", "A"}, {"cells", cells}}, {{"name", "B"}, {"cells", cells}}}}}}};
  const std::string text = answer.dump();
  const auto parts = answer_parts(text, 2000);
  EXPECT_GT(parts.size(), 10u);
  for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_LE(parts[i].size(), 2100u) << i;
  EXPECT_EQ(put_together(parts), answer);
  EXPECT_EQ(OrderedJson::parse(parts.front())["analysis"]["sheets"][1]["cells"],
            OrderedJson::array());

  // A selection's pair, its analysis first, is cut alike.
  const OrderedJson pair = {answer["analysis"], {"m1"}};
  EXPECT_EQ(put_together(answer_parts(pair.dump(), 2000)), pair);
}

TEST(AnswerParts, ShortAnswersAndAnswersWithoutALongListAreTheirOwnPart) {
  for (const std::string& answer :
       {std::string(R"({"id":1,"analysis":{"detections":[]}})"), "[" + std::string(3000, '1') + "]",
        "[\"" + std::string(3000, 'a') + "\"]", "[1,2" + std::string(3000, ' ')}) {
    EXPECT_EQ(answer_parts(answer, 2000), std::vector<std::string>{answer});
  }
}

}  // namespace
}  // namespace zephane::app
