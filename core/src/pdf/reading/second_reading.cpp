#include "zephane/pdf/second_reading.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "pdf/engine_internal.h"
#include "pdf/reading/page_damage.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

document::Box box_of(const zpe_text_char& c) {
  return {std::min(c.box[0], c.box[2]), std::min(c.box[1], c.box[3]), std::max(c.box[0], c.box[2]),
          std::max(c.box[1], c.box[3])};
}

// A line of the structured text: where its characters are, where it stands, the sizes
// it starts and ends in, and where its first word ends.
struct Line {
  std::size_t first = 0;
  std::size_t block = 0;  // the place of its block's first line among the lines
  document::Box extent{};
  float baseline = 0;
  float size = 0;
  float end_size = 0;
  float first_word_end = 0;
};

std::vector<Line> lines_of(const zpe_text_list& list) {
  std::vector<Line> lines;
  bool in_first_word = false;
  for (std::size_t i = 0; i < list.count; ++i) {
    const zpe_text_char& c = list.chars[i];
    const document::Box box = box_of(c);
    if (i == 0 || (c.flags & ZPE_TEXT_LINE) != 0) {
      const std::size_t block =
          (c.flags & ZPE_TEXT_BLOCK) != 0 || lines.empty() ? lines.size() : lines.back().block;
      lines.push_back({i, block, box, c.origin[1], c.font_size, c.font_size, box[2]});
      in_first_word = true;
    }
    Line& line = lines.back();
    if (!text::is_white_space(static_cast<char32_t>(c.code_point))) line.end_size = c.font_size;
    line.extent = {std::min(line.extent[0], box[0]), std::min(line.extent[1], box[1]),
                   std::max(line.extent[2], box[2]), std::max(line.extent[3], box[3])};
    if (text::is_white_space(static_cast<char32_t>(c.code_point))) in_first_word = false;
    if (in_first_word) line.first_word_end = box[2];
  }
  return lines;
}

// Whether `next` goes on from `line` as a wrap does: it starts one line lower, to the left
// of where `line` ends, in the size `line` ends in, and its first word would not have
// fitted after `line` within the block's right edge. A line beside the other (the next
// cell of a table row, in the same block), one under a line that stops short, or one in
// another size (a job title under a name in larger type) does not.
bool wraps_onto(const Line& line, const Line& next, float block_right) {
  const float drop = line.baseline - next.baseline;
  const float size = std::max(line.size, next.size);
  if (!(drop > 0.5f * size && drop < 2 * size) || next.extent[0] >= line.extent[2] ||
      std::fabs(line.end_size - next.size) > 0.05f * size) {
    return false;
  }
  const float space = 0.25f * size;
  const float word = next.first_word_end - next.extent[0];
  return line.extent[2] + space + word > block_right + 0.1f * size;
}

// For each line, whether it goes on from the line before.
std::vector<bool> wrapped_lines(const std::vector<Line>& lines) {
  std::vector<float> right(lines.size(), 0);
  for (const Line& line : lines) right[line.block] = std::max(right[line.block], line.extent[2]);
  std::vector<bool> wrapped(lines.size(), false);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    wrapped[k] = lines[k].block == lines[k - 1].block &&
                 wraps_onto(lines[k - 1], lines[k], right[lines[k].block]);
  }
  return wrapped;
}

class ReadingText {
 public:
  SecondReading take() && { return std::move(reading_); }

  void add(const zpe_text_list& list) {
    const std::vector<Line> lines = lines_of(list);
    const std::vector<bool> wrapped = wrapped_lines(lines);
    std::size_t line = 0;
    for (std::size_t i = 0; i < list.count; ++i) {
      if (line + 1 < lines.size() && lines[line + 1].first == i) {
        ++line;
        if (wrapped[line]) {
          join_lines();
        } else {
          end_line();
        }
      }
      add_char(list.chars[i]);
    }
  }

 private:
  // A line that does not go on into the next ends as a paragraph does, so that no rule
  // runs on into the next line's words.
  void end_line() {
    pending_marks_.clear();
    std::string& text = reading_.text;
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && !text.ends_with("\n\n")) text += "\n\n";
  }

  void join_lines() {
    pending_marks_.clear();
    std::string& text = reading_.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text.back() == '-') {
      reading_.line_joins.push_back(static_cast<std::uint32_t>(text.size()));
      return;
    }
    reading_.line_joins.push_back(static_cast<std::uint32_t>(text.size()));
    text += ' ';
  }

  void add_char(const zpe_text_char& c) {
    const auto code_point = static_cast<char32_t>(c.code_point);
    std::string& text = reading_.text;
    if (text::is_white_space(code_point)) {
      pending_marks_.clear();
      if (!text.empty() && text.back() != ' ' && text.back() != '\n') text += ' ';
      return;
    }
    ReadGlyph glyph{.code_point = static_cast<char32_t>(c.glyph_code_point),
                    .box = box_of(c),
                    .origin = {c.origin[0], c.origin[1]},
                    .start = static_cast<std::uint32_t>(text.size()),
                    .end = 0};
    if ((c.flags & ZPE_TEXT_MARK) != 0) {
      pending_marks_.push_back(glyph);
      return;
    }
    text::append_utf8(text, code_point);
    glyph.end = static_cast<std::uint32_t>(text.size());
    // An accent composed with its letter stands for the letter's bytes.
    for (ReadGlyph& mark : pending_marks_) {
      mark.start = glyph.start;
      mark.end = glyph.end;
      reading_.glyphs.push_back(mark);
    }
    pending_marks_.clear();
    reading_.glyphs.push_back(glyph);
  }

  SecondReading reading_;
  std::vector<ReadGlyph> pending_marks_;
};

// The reading of the engine's list `raw`, which it frees.
SecondReading reading_of(const EngineApi& api, zpe_engine* engine, zpe_text_list* raw) {
  const auto free_list = [&](zpe_text_list* list) { api.text_list_free(engine, list); };
  const std::unique_ptr<zpe_text_list, decltype(free_list)> list(raw, free_list);
  ReadingText text;
  text.add(*list);
  SecondReading reading = std::move(text).take();
  reading.page_height = list->page_size[1];
  return reading;
}

}  // namespace

Result<SecondReading> read_page_again(const PdfDocument& document, std::size_t page) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  const EngineApi& api = impl.api();
  zpe_text_list* raw = nullptr;
  const zpe_status status =
      api.page_structured_text(impl.engine, impl.document, engine_page_index(page), &raw);
  if (status != ZPE_OK) return fail(engine_failure(api, impl.engine, status));
  return reading_of(api, impl.engine, raw);
}

Result<PageReadTwice> read_page_twice(const PdfDocument& document, std::size_t page) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  const EngineApi& api = impl.api();
  zpe_bytes* text = nullptr;
  std::uint32_t damage = 0;
  zpe_text_list* structured = nullptr;
  const zpe_status status = api.page_text_and_structured_text(
      impl.engine, impl.document, engine_page_index(page), &text, &damage, &structured);
  if (status != ZPE_OK) return fail(engine_failure(api, impl.engine, status));
  PageTextRead first{taken_bytes(api, impl.engine, text), damage_of(damage)};
  return PageReadTwice{std::move(first), reading_of(api, impl.engine, structured)};
}

}  // namespace zephane::pdf
