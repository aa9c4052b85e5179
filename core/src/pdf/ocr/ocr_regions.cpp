#include "pdf/ocr/ocr_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pdf/engine_internal.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

// A word's box is about three quarters of an em high: most words hold a capital, an
// ascender or a descender, and few hold both.
constexpr float word_height_in_em = 0.75f;
// A line reads in the page's size unless its words, at least `own_size_words` of them,
// differ in height from the page's by more than half: a line of a few words, or one of a
// table's rows, says little of its own.
constexpr float same_size = 0.5f;
constexpr std::size_t own_size_words = 3;
// Ems a drawn rule may lie off a character read on it, and off a bar, which the recogniser
// places in the word beside the rule. The rule runs at least `rule_beyond` ems above and
// below the character: a letter's own stroke does not. In ems, so that a picture reads
// alike whatever size its page is given.
constexpr float rule_reach = 0.15f;
constexpr float rule_beyond = 0.2f;
constexpr float bar_reach = 0.6f;
// A space the recogniser reads by an e-mail's "@" is no space when narrower than this, in
// ems: a word space or less.
constexpr float at_space = 0.35f;
// What a border is read as.
constexpr std::array<std::string_view, 2> bar_readings = {"|", "¦"};
constexpr std::array<std::string_view, 6> rule_readings = {"[", "]", "!", "l", "I", "1"};

bool is_one_of(std::string_view text, std::span<const std::string_view> readings) {
  return std::find(readings.begin(), readings.end(), text) != readings.end();
}

float median(std::vector<float> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// A recognised word: its box's bottom and height.
struct Word {
  float bottom, height;
};

// The line each character stands on, its baseline and its size.
struct Line {
  std::vector<Word> words;
  float baseline = 0;
  float em = 0;
};

std::vector<Line> lines_of(const std::vector<PageChar>& chars) {
  std::vector<Line> lines(1);
  bool in_word = false;
  for (const PageChar& c : chars) {
    if (c.generated) {
      if (c.text == "\n") lines.emplace_back();
      in_word = false;
      continue;
    }
    if (!c.box || in_word) continue;
    lines.back().words.push_back({(*c.box)[1], (*c.box)[3] - (*c.box)[1]});
    in_word = true;
  }
  std::vector<float> heights;
  for (const Line& line : lines) {
    for (const Word& word : line.words) heights.push_back(word.height);
  }
  const float page_em = median(heights) / word_height_in_em;
  for (Line& line : lines) {
    std::vector<float> bottoms, heights_of_line;
    for (const Word& word : line.words) {
      bottoms.push_back(word.bottom);
      heights_of_line.push_back(word.height);
    }
    line.baseline = median(bottoms);
    const float em = median(heights_of_line) / word_height_in_em;
    const bool own =
        line.words.size() >= own_size_words && std::fabs(em - page_em) > same_size * page_em;
    line.em = own ? em : page_em;
  }
  return lines;
}

bool read_on_a_rule(const PageChar& c, float em, const std::vector<document::Box>& rules) {
  if (!c.box) return false;
  const bool bar = is_one_of(c.text, bar_readings);
  if (!bar && !is_one_of(c.text, rule_readings)) return false;
  const float reach = (bar ? bar_reach : rule_reach) * em;
  const float beyond = rule_beyond * em;
  const auto [left, bottom, right, top] = *c.box;
  return std::any_of(rules.begin(), rules.end(), [&](const document::Box& rule) {
    const float middle = (rule[0] + rule[2]) / 2;
    return rule[3] - rule[1] > rule[2] - rule[0] && middle >= left - reach &&
           middle <= right + reach && rule[1] <= bottom - beyond && rule[3] >= top + beyond;
  });
}

// Whether a drawn rule runs down between the two boxes of one line.
bool rule_between(const document::Box& left, const document::Box& right,
                  const std::vector<document::Box>& rules) {
  return std::any_of(rules.begin(), rules.end(), [&](const document::Box& rule) {
    const float middle = (rule[0] + rule[2]) / 2;
    return rule[3] - rule[1] > rule[2] - rule[0] && middle >= left[2] && middle <= right[0] &&
           rule[1] <= left[1] && rule[3] >= left[3];
  });
}

PageChar generated_char(std::string_view text) {
  PageChar c;
  c.text = std::string(text);
  c.generated = true;
  return c;
}

}  // namespace

Result<std::vector<PageChar>> read_in_regions(PdfEngine& engine, const std::vector<PageChar>& chars,
                                              const std::vector<document::Box>& rules) {
  const std::vector<Line> lines = lines_of(chars);
  std::vector<zpe_placed_char> placed;
  std::vector<std::uint8_t> before;
  std::vector<std::size_t> kept;  // the position in `chars` of each placed character
  std::uint8_t gap = ZPE_BEFORE_NOTHING;
  std::size_t line = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const PageChar& c = chars[i];
    if (c.generated) {
      if (c.text == "\n") ++line;
      gap = std::max<std::uint8_t>(gap, c.text == " " ? ZPE_BEFORE_SPACE : ZPE_BEFORE_LINE);
      continue;
    }
    if (!c.box || !is_visible(c) || read_on_a_rule(c, lines[line].em, rules)) {
      gap = std::max<std::uint8_t>(gap, ZPE_BEFORE_SPACE);
      continue;
    }
    // No e-mail holds a space: one the recogniser puts by an "@", narrower than a word
    // space and with no border between, is none.
    if (gap == ZPE_BEFORE_SPACE && !kept.empty() &&
        (c.text == "@" || chars[kept.back()].text == "@") &&
        (*c.box)[0] - (*chars[kept.back()].box)[2] < at_space * lines[line].em &&
        !rule_between(*chars[kept.back()].box, *c.box, rules)) {
      gap = ZPE_BEFORE_NOTHING;
    }
    const float baseline = lines[line].baseline;
    zpe_placed_char p{};
    p.code_point = static_cast<std::uint32_t>(text::decode_at(c.text, 0).code_point);
    p.origin[0] = (*c.box)[0];
    p.origin[1] = baseline;
    p.end[0] = (*c.box)[2];
    p.end[1] = baseline;
    p.font_size = lines[line].em;
    placed.push_back(p);
    before.push_back(gap);
    kept.push_back(i);
    gap = ZPE_BEFORE_NOTHING;
  }

  std::vector<std::size_t> order(placed.size());
  std::vector<std::uint8_t> generated(placed.size());
  const EngineAccess::Engine& impl = EngineAccess::of(engine);
  const zpe_status status =
      impl.api().read_layout(impl.engine, placed.data(), placed.size(), before.data(),
                             reinterpret_cast<const float(*)[4]>(rules.data()), rules.size(),
                             order.data(), generated.data());
  if (status != ZPE_OK) return fail(engine_failure(impl.api(), impl.engine, status));

  std::vector<PageChar> read;
  read.reserve(chars.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (generated[k] == ZPE_BEFORE_SPACE) read.push_back(generated_char(" "));
    if (generated[k] == ZPE_BEFORE_LINE) {
      read.push_back(generated_char("\r"));
      read.push_back(generated_char("\n"));
    }
    read.push_back(chars[kept[order[k]]]);
  }
  return read;
}

}  // namespace zephane::pdf
