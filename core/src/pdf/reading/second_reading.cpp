#include "zephane/pdf/second_reading.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "pdf/engine_internal.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

// The combining mark of an accent that a font draws as a glyph of its own: TeX's OT1
// fonts place "´" over "e" rather than draw "é".
char32_t combining_mark_of(char32_t accent) {
  switch (accent) {
    case U'`':
      return U'\u0300';
    case U'\u00B4':
      return U'\u0301';
    case U'^':
    case U'\u02C6':
      return U'\u0302';
    case U'~':
    case U'\u02DC':
      return U'\u0303';
    case U'\u00AF':
    case U'\u02C9':
      return U'\u0304';
    case U'\u02D8':
      return U'\u0306';
    case U'\u02D9':
      return U'\u0307';
    case U'\u00A8':
      return U'\u0308';
    case U'\u02DA':
      return U'\u030A';
    case U'\u02DD':
      return U'\u030B';
    case U'\u02C7':
      return U'\u030C';
    case U'\u00B8':
      return U'\u0327';
    case U'\u02DB':
      return U'\u0328';
    default:
      return 0;
  }
}

document::Box box_of(const zpe_text_char& c) {
  return {std::min(c.box[0], c.box[2]), std::min(c.box[1], c.box[3]), std::max(c.box[0], c.box[2]),
          std::max(c.box[1], c.box[3])};
}

// Whether the accent stands over (or under) the letter: its middle lies across the
// letter's width.
bool stands_over(const document::Box& accent, const document::Box& letter) {
  const float middle = (accent[0] + accent[2]) / 2;
  const float slack = (letter[2] - letter[0]) * 0.15f;
  return letter[0] - slack <= middle && middle <= letter[2] + slack;
}

// The letter an accent composes with: a dotless i takes its accent as an i.
char32_t accent_base(char32_t letter) { return letter == U'\u0131' ? U'i' : letter; }

// Where a line of a block stands: its extent, and its first character's baseline.
struct LinePlace {
  document::Box extent{};
  float baseline = 0;
  float size = 0;
};

// Whether the line starting with `first` goes on from `line`, as a wrap does: it starts
// one line lower, to the left of where `line` ends. A line beside the other (the next cell
// of a table row, in the same block) does not.
bool continues(const LinePlace& line, const zpe_text_char& first) {
  const float drop = line.baseline - first.origin[1];
  const float size = std::max(line.size, first.font_size);
  return drop > 0.5f * size && drop < 2 * size &&
         std::min(first.box[0], first.box[2]) < line.extent[2];
}

class ReadingText {
 public:
  SecondReading take() && { return std::move(reading_); }

  void add(const zpe_text_list& list) {
    for (std::size_t i = 0; i < list.count; ++i) {
      const zpe_text_char& c = list.chars[i];
      if ((c.flags & ZPE_TEXT_LINE) != 0) {
        if (i > 0 && (c.flags & ZPE_TEXT_BLOCK) == 0 && continues(line_, c)) {
          join_lines();
        } else if (i > 0) {
          end_line();
        }
        line_ = {box_of(c), c.origin[1], c.font_size};
      }
      const document::Box box = box_of(c);
      line_.extent = {std::min(line_.extent[0], box[0]), std::min(line_.extent[1], box[1]),
                      std::max(line_.extent[2], box[2]), std::max(line_.extent[3], box[3])};
      add_char(c, i + 1 < list.count && (list.chars[i + 1].flags & ZPE_TEXT_LINE) == 0
                      ? &list.chars[i + 1]
                      : nullptr);
    }
  }

 private:
  // A line that does not go on into the next ends as a paragraph does, so that no rule
  // runs on into the next line's words.
  void end_line() {
    pending_accent_.reset();
    std::string& text = reading_.text;
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && !text.ends_with("\n\n")) text += "\n\n";
  }

  void join_lines() {
    pending_accent_.reset();
    std::string& text = reading_.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text.back() == '-') {
      reading_.line_joins.push_back(static_cast<std::uint32_t>(text.size()));
      return;
    }
    reading_.line_joins.push_back(static_cast<std::uint32_t>(text.size()));
    text += ' ';
  }

  void add_char(const zpe_text_char& c, const zpe_text_char* next) {
    const auto code_point = static_cast<char32_t>(c.code_point);
    std::string& text = reading_.text;
    if (text::is_white_space(code_point)) {
      pending_accent_.reset();
      if (!text.empty() && text.back() != ' ' && text.back() != '\n') text += ' ';
      return;
    }
    const ReadGlyph glyph{.code_point = code_point,
                          .box = box_of(c),
                          .origin = {c.origin[0], c.origin[1]},
                          .start = static_cast<std::uint32_t>(text.size()),
                          .end = 0};
    if (const char32_t mark = combining_mark_of(code_point); mark != 0) {
      // An accent before its letter waits for it; one after its letter joins it.
      if (next != nullptr && text::is_letter(static_cast<char32_t>(next->code_point)) &&
          stands_over(glyph.box, box_of(*next))) {
        pending_accent_ = {glyph, mark};
        return;
      }
      if (compose_with_last(glyph, mark)) return;
    }
    append(glyph);
  }

  // Writes the glyph's character, composed with the accent waiting for it.
  void append(ReadGlyph glyph) {
    std::string& text = reading_.text;
    char32_t written = glyph.code_point;
    std::optional<PendingAccent> accent = std::exchange(pending_accent_, std::nullopt);
    if (accent) {
      const char32_t composed = text::compose_pair(accent_base(written), accent->mark);
      if (composed != 0) written = composed;
    }
    text::append_utf8(text, written);
    if (accent && written == glyph.code_point) text::append_utf8(text, accent->mark);
    glyph.end = static_cast<std::uint32_t>(text.size());
    if (accent) {
      accent->glyph.start = glyph.start;
      accent->glyph.end = glyph.end;
      reading_.glyphs.push_back(accent->glyph);
    }
    reading_.glyphs.push_back(glyph);
  }

  // Composes an accent drawn after its letter (a cedilla) with the last character written.
  bool compose_with_last(ReadGlyph accent, char32_t mark) {
    if (reading_.glyphs.empty()) return false;
    ReadGlyph& letter = reading_.glyphs.back();
    if (letter.end != reading_.text.size() || !text::is_letter(letter.code_point) ||
        !stands_over(accent.box, letter.box)) {
      return false;
    }
    const std::string_view written =
        std::string_view(reading_.text).substr(letter.start, letter.end - letter.start);
    const std::u32string chars = text::decode_chars(written);
    if (chars.size() != 1) return false;
    const char32_t composed = text::compose_pair(accent_base(chars.front()), mark);
    reading_.text.resize(letter.start);
    if (composed != 0) {
      text::append_utf8(reading_.text, composed);
    } else {
      text::append_utf8(reading_.text, chars.front());
      text::append_utf8(reading_.text, mark);
    }
    letter.end = static_cast<std::uint32_t>(reading_.text.size());
    accent.start = letter.start;
    accent.end = letter.end;
    reading_.glyphs.push_back(accent);
    return true;
  }

  struct PendingAccent {
    ReadGlyph glyph;
    char32_t mark = 0;
  };

  SecondReading reading_;
  std::optional<PendingAccent> pending_accent_;
  LinePlace line_;  // the line being read
};

}  // namespace

Result<SecondReading> read_page_again(const PdfDocument& document, std::size_t page) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  const EngineApi& api = impl.api();
  zpe_text_list* raw = nullptr;
  const zpe_status status =
      api.page_structured_text(impl.engine, impl.document, engine_page_index(page), &raw);
  if (status != ZPE_OK) return fail(engine_failure(api, impl.engine, status));
  const auto free_list = [&](zpe_text_list* list) { api.text_list_free(impl.engine, list); };
  const std::unique_ptr<zpe_text_list, decltype(free_list)> list(raw, free_list);
  ReadingText text;
  text.add(*list);
  SecondReading reading = std::move(text).take();
  reading.page_height = list->page_size[1];
  return reading;
}

}  // namespace zephane::pdf
