/*
 * Turns what the engine reports about a page into PageChar values, plain text and line rectangles.
 * open_pdf_bytes and open_pdf_held give the document that the page readers take. Those readers
 * call the engine's function table, turn a failing status into an error and take charge of the raw
 * result. page_chars works out one style per font before it converts the characters, which refer
 * to fonts by index. The functions after the readers need only PageChar values, not the engine.
 */
#include "zephane/pdf/text_layer.h"

#include <algorithm>
#include <memory>

#include "pdf/engine_internal.h"
#include "pdf/reading/line_rects.h"
#include "pdf/reading/page_damage.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool serif = false;
};

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Weight, flags and hints in the lower-cased name are joined by "or", so one of them is enough: a
// font named "Demo-Bold" with weight 400 counts as bold. A null name gives no hint.
FontStyle style_of(const zpe_font& font) {
  const std::string name = text::to_lower_full(font.name != nullptr ? font.name : "");
  FontStyle style;
  style.bold = font.weight >= 600 || contains(name, "bold") || contains(name, "black") ||
               (font.flags & ZPE_FONT_FORCE_BOLD) != 0;
  style.italic =
      (font.flags & ZPE_FONT_ITALIC) != 0 || contains(name, "italic") || contains(name, "oblique");
  // "sans" cancels only the "serif" hint of the name; the flag or "times" still makes the font a
  // serif one.
  style.serif = (font.flags & ZPE_FONT_SERIF) != 0 || contains(name, "times") ||
                (contains(name, "serif") && !contains(name, "sans"));
  return style;
}

// The corners may come in either order: {10, 50, 4, 20} becomes {4, 20, 10, 50}. Containment tests
// on these boxes need the low corner first.
document::Box normalised(const float (&box)[4]) {
  return {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]),
          std::max(box[1], box[3])};
}

PageChar page_char(const zpe_char& raw, const std::vector<FontStyle>& styles) {
  PageChar c;
  const bool mark = (raw.flags & ZPE_CHAR_MARK) != 0;
  if (!mark) text::append_utf8(c.text, static_cast<char32_t>(raw.code_point));
  c.generated = (raw.flags & ZPE_CHAR_GENERATED) != 0;
  // A generated character keeps its text alone. Its box, origin, glyph and text object stay at
  // their defaults, so code that reads them must test for them first.
  if (c.generated) return c;
  // Set only where the text cannot tell which character the glyph draws; glyph_char_of decodes the
  // text in the other cases.
  if (mark || raw.glyph_code_point != raw.code_point) {
    c.glyph_char = static_cast<char32_t>(raw.glyph_code_point);
  }
  c.box = normalised(raw.box);
  c.origin = std::array<float, 2>{raw.origin[0], raw.origin[1]};
  c.font_size = raw.font_size;
  c.angle = raw.angle;
  c.glyph = raw.glyph;
  c.text_object = raw.text_object;
  // A font index past the table leaves the three style flags at their defaults instead of reading
  // out of range.
  if (raw.font < styles.size()) {
    c.bold = styles[raw.font].bold;
    c.italic = styles[raw.font].italic;
    c.serif = styles[raw.font].serif;
  }
  return c;
}

// Blank: white space; a mark's empty text is not.
bool is_blank(std::string_view text) {
  return !text.empty() && text::trim_white_space(text).empty();
}

}  // namespace

PageDamage damage_of(std::uint32_t bits) {
  return {.unreadable_font = (bits & ZPE_DAMAGE_FONT) != 0,
          .incomplete_content = (bits & ZPE_DAMAGE_CONTENT) != 0};
}

Result<PdfDocument> open_pdf_bytes(PdfEngine& engine, std::string_view bytes) {
  return open_pdf_held(engine, bytes, OpenedBytes::copied);
}

Result<PdfDocument> open_pdf_held(PdfEngine& engine, std::string_view bytes, OpenedBytes held) {
  std::expected<PdfDocument, zpe_status> document = open_engine_document(engine, bytes, held);
  if (document) return std::move(*document);
  if (document.error() == ZPE_ERR_PASSWORD) return fail("Ce PDF est protégé par un mot de passe.");
  return fail("PDF illisible : " + engine_failure_text(document.error()));
}

Result<std::vector<PageChar>> page_chars(const PdfDocument& document, std::size_t page) {
  std::vector<PageChar> chars;
  if (Result<PageDamage> read = page_chars(document, page, chars); !read) {
    return fail(read.error());
  }
  return chars;
}

Result<PageDamage> page_chars(const PdfDocument& document, std::size_t page,
                              std::vector<PageChar>& chars) {
  // Cleared before the engine is called, so a failure leaves the list empty; a list reused from
  // page to page keeps its capacity.
  chars.clear();
  const EngineAccess::Document& impl = EngineAccess::of(document);
  const EngineApi& api = impl.api();
  zpe_char_list* raw = nullptr;
  const zpe_status status =
      api.page_chars(impl.engine, impl.document, engine_page_index(page), &raw);
  if (status != ZPE_OK) return fail(engine_failure(api, impl.engine, status));
  const auto free_list = [&](zpe_char_list* list) { api.char_list_free(impl.engine, list); };
  // Owns the engine's list from here, so it is freed on every way out. The deleter refers to
  // locals of this function and must not outlive it.
  std::unique_ptr<zpe_char_list, decltype(free_list)> list(raw, free_list);

  // Kept in the order of list->fonts, because page_char looks a style up by the character's font
  // index.
  std::vector<FontStyle> styles;
  styles.reserve(list->font_count);
  for (std::size_t i = 0; i < list->font_count; ++i) styles.push_back(style_of(list->fonts[i]));

  chars.reserve(list->count);
  for (std::size_t i = 0; i < list->count; ++i) chars.push_back(page_char(list->chars[i], styles));
  return damage_of(list->damage);
}

Result<std::string> page_text(const PdfDocument& document, std::size_t page) {
  Result<PageTextRead> read = read_page_text(document, page);
  if (!read) return fail(std::move(read).error());
  return std::move(read->text);
}

Result<PageTextRead> read_page_text(const PdfDocument& document, std::size_t page) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  const EngineApi& api = impl.api();
  zpe_bytes* raw = nullptr;
  std::uint32_t damage = 0;
  const zpe_status status =
      api.page_text(impl.engine, impl.document, engine_page_index(page), &raw, &damage);
  if (status != ZPE_OK) return fail(engine_failure(api, impl.engine, status));
  return PageTextRead{taken_bytes(api, impl.engine, raw), damage_of(damage)};
}

char32_t glyph_char_of(const PageChar& c) {
  return c.glyph_char != 0 ? c.glyph_char : text::decode_at(c.text, 0).code_point;
}

// There is one more offset than characters, so character i covers offsets[i] up to offsets[i + 1],
// the last included. The texts "a", "é", "b" give 0, 1, 3, 4, counted in bytes.
PageText page_text_with_offsets(const std::vector<PageChar>& chars) {
  PageText page;
  page.offsets.reserve(chars.size() + 1);
  for (const PageChar& c : chars) {
    page.offsets.push_back(page.text.size());
    page.text += c.text;
  }
  page.offsets.push_back(page.text.size());
  return page;
}

// `end` may lie past the list and is cut to its size. A character without a box is handed to
// line_rects as a null pointer.
std::vector<SpanRect> span_rects(const std::vector<PageChar>& chars, std::size_t first,
                                 std::size_t end) {
  return line_rects(
      first, std::min(end, chars.size()),
      [&](std::size_t i) { return chars[i].box ? &*chars[i].box : nullptr; },
      [&](std::size_t i) { return is_blank(chars[i].text); },
      [&](std::size_t i) { return chars[i].angle; });
}

// Every code point must pass, so a hyphen or either apostrophe keeps a word whole, while a space,
// a generated character or a mark's empty text ends it.
bool is_word_like(const PageChar& c) {
  if (c.generated || c.text.empty()) return false;
  for (std::size_t i = 0; i < c.text.size();) {
    const text::DecodedChar d = text::decode_at(c.text, i);
    if (!text::is_alphanumeric(d.code_point) && d.code_point != U'-' && d.code_point != U'\'' &&
        d.code_point != U'\u2019') {
      return false;
    }
    i += d.length;
  }
  return true;
}

// A mark has empty text, which is not blank, so it counts as visible.
bool is_visible(const PageChar& c) { return !c.generated && !is_blank(c.text); }

}  // namespace zephane::pdf
