#include "zephane/document/analysis_json.h"

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/text/json_literals.h"

namespace zephane::document {

namespace {

// Writes the members of one object, each name once, with the commas between them.
class Members {
 public:
  explicit Members(std::string& out) : out_(out) { out_ += '{'; }
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;
  ~Members() { out_ += '}'; }

  // Writes the name of the next member and gives the text its value goes into.
  std::string& operator()(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return out_;
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void append_value(std::string& out, std::string_view text) { text::append_json_string(out, text); }
void append_value(std::string& out, float value) { text::append_json_float(out, value); }
void append_value(std::string& out, bool value) { out += value ? "true" : "false"; }
void append_value(std::string& out, std::uint64_t value) {
  std::array<char, 24> buffer{};
  const std::to_chars_result written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), written.ptr);
}
void append_value(std::string& out, std::uint32_t value) {
  append_value(out, std::uint64_t{value});
}
void append_value(std::string& out, std::uint16_t value) {
  append_value(out, std::uint64_t{value});
}
void append_value(std::string& out, detect::Category category) {
  append_value(out, detect::category_key(category));
}
void append_value(std::string& out, const Box& box);
void append_value(std::string& out, const Rect& rect);
void append_value(std::string& out, const PageInfo& page);
void append_value(std::string& out, const Detection& detection);
void append_value(std::string& out, const document::TextBlock& block);
void append_value(std::string& out, const doctypes::Classification& classification);
void append_value(std::string& out, const document::CellView& cell);
void append_value(std::string& out, const document::SheetView& sheet);

template <typename T>
void append_value(std::string& out, const std::optional<T>& value) {
  if (value) {
    append_value(out, *value);
  } else {
    out += "null";
  }
}

// A template, so that no text is taken for an optional one.
template <std::same_as<OptionalText> T>
void append_value(std::string& out, const T& value) {
  if (value) {
    append_value(out, *value);
  } else {
    out += "null";
  }
}

template <typename T>
void append_value(std::string& out, std::span<const T> items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    append_value(out, items[i]);
  }
  out += ']';
}

template <typename T>
void append_value(std::string& out, const std::vector<T>& items) {
  append_value(out, std::span<const T>(items));
}

void append_value(std::string& out, const Box& box) {
  out += '[';
  for (std::size_t i = 0; i < box.size(); ++i) {
    if (i > 0) out += ',';
    append_value(out, box[i]);
  }
  out += ']';
}

void append_value(std::string& out, const Rect& rect) {
  Members m(out);
  append_value(m("x"), rect.x);
  append_value(m("y"), rect.y);
  append_value(m("w"), rect.w);
  append_value(m("h"), rect.h);
}

void append_value(std::string& out, const PageInfo& page) {
  Members m(out);
  append_value(m("index"), page.index);
  append_value(m("width"), page.width);
  append_value(m("height"), page.height);
  append_value(m("char_count"), page.char_count);
  append_value(m("image_count"), page.image_count);
  append_value(m("ocr"), page.ocr);
}

void append_value(std::string& out, const Detection& d) {
  Members m(out);
  append_value(m("id"), d.id);
  append_value(m("page"), d.page);
  append_value(m("char_start"), d.char_start);
  append_value(m("char_end"), d.char_end);
  append_value(m("text"), d.text);
  append_value(m("category"), d.category);
  append_value(m("category_label"), d.category_label);
  append_value(m("reason"), d.reason);
  append_value(m("key"), d.key);
  append_value(m("rects"), d.rects);
  append_value(m("enabled"), d.enabled);
  append_value(m("area"), d.area);
  append_value(m("boxes"), d.boxes);
  append_value(m("ocr"), d.ocr);
  append_value(m("block"), d.block);
  append_value(m("cell"), d.cell);
  append_value(m("general"), d.general);
}

void append_value(std::string& out, const document::TextBlock& block) {
  Members m(out);
  append_value(m("index"), block.index);
  append_value(m("label"), block.label);
  append_value(m("text"), block.text);
}

void append_value(std::string& out, const doctypes::Classification& c) {
  Members m(out);
  append_value(m("type_id"), c.type_id);
  append_value(m("type_label"), c.type_label);
  append_value(m("sous_type"), c.sous_type);
  append_value(m("sous_type_label"), c.sous_type_label);
  append_value(m("resume"), c.resume);
  append_value(m("profil"), c.profil);
  append_value(m("profil_label"), c.profil_label);
  append_value(m("auto_type"), c.auto_type);
  append_value(m("auto_profil"), c.auto_profil);
}

// The interface reads a cell's absent block and range as missing members, not as null.
void append_value(std::string& out, const document::CellView& cell) {
  Members m(out);
  append_value(m("row"), cell.row);
  append_value(m("col"), cell.col);
  append_value(m("text"), cell.text);
  if (cell.block) append_value(m("block"), *cell.block);
  if (cell.start) append_value(m("start"), *cell.start);
  if (cell.end) append_value(m("end"), *cell.end);
}

void append_value(std::string& out, const document::SheetView& sheet) {
  Members m(out);
  append_value(m("name"), sheet.name);
  append_value(m("hidden"), sheet.hidden);
  append_value(m("rows"), sheet.rows);
  append_value(m("cols"), sheet.cols);
  append_value(m("cells"), sheet.cells);
  append_value(m("truncated"), sheet.truncated);
  append_value(m("total_rows"), sheet.total_rows);
}

void append_value(std::string& out, const Analysis& a) {
  Members m(out);
  append_value(m("pages"), a.pages);
  append_value(m("detections"), a.detections);
  append_value(m("warnings"), a.warnings);
  append_value(m("ocr_pages"), a.ocr_pages);
  append_value(m("format"), a.format);
  append_value(m("blocks"), a.blocks);
  append_value(m("classification"), a.classification);
  append_value(m("sheets"), a.sheets);
}

// At most the bytes an analysis answer takes, counting each text byte as the six of its
// longest escape: reserved before the answer is written, so that the text is never copied
// while it grows. The part of the reserve that is never written is never touched.
constexpr std::size_t text_bound(std::string_view text) { return 2 + 6 * text.size(); }
template <typename Optional>
std::size_t optional_text_bound(const Optional& text) {
  return text ? text_bound(*text) : 4;
}

constexpr std::size_t object_bound = 512;  // member names, numbers, flags and brackets
constexpr std::size_t float_bound = 17;    // "-0.00000123456789": plain notation, nine digits
constexpr std::size_t box_bound = 4 * float_bound + 8;
constexpr std::size_t rect_bound = box_bound + 20;

std::size_t size_bound(const Detection& d) {
  return object_bound + text_bound(d.id) + text_bound(d.text) + text_bound(d.category_label) +
         text_bound(d.reason) + text_bound(d.key) + optional_text_bound(d.cell) +
         optional_text_bound(d.general) + d.rects.size() * rect_bound + d.boxes.size() * box_bound;
}

std::size_t size_bound(const Analysis& a) {
  std::size_t bound = object_bound * (2 + a.pages.size() + a.blocks.size());
  for (const Detection& detection : a.detections) bound += size_bound(detection);
  for (const std::string& warning : a.warnings) bound += text_bound(warning);
  bound += 8 * a.ocr_pages.size() + text_bound(a.format);
  for (const TextBlock& block : a.blocks) bound += text_bound(block.label) + text_bound(block.text);
  const doctypes::Classification& c = a.classification;
  for (const auto* text : {&c.type_id, &c.type_label, &c.sous_type, &c.sous_type_label, &c.resume,
                           &c.profil, &c.profil_label})
    bound += optional_text_bound(*text);
  for (const SheetView& sheet : a.sheets) {
    bound += object_bound + text_bound(sheet.name);
    for (const CellView& cell : sheet.cells) bound += 128 + text_bound(cell.text);
  }
  return bound;
}

template <typename T>
std::string json_of(const T& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace

void write_analysis(const Analysis& analysis, std::string& out) {
  out.reserve(out.size() + size_bound(analysis));
  append_value(out, analysis);
}

std::string analysis_json(const Analysis& analysis) {
  std::string out;
  write_analysis(analysis, out);
  return out;
}
std::string page_info_json(const PageInfo& page) { return json_of(page); }
std::string detection_json(const Detection& detection) { return json_of(detection); }
std::string rect_json(const Rect& rect) { return json_of(rect); }
std::string text_block_json(const document::TextBlock& block) { return json_of(block); }
std::string classification_json(const doctypes::Classification& classification) {
  return json_of(classification);
}
std::string sheet_view_json(const document::SheetView& sheet) { return json_of(sheet); }
std::string cell_views_json(std::span<const document::CellView> cells) { return json_of(cells); }

}  // namespace zephane::document
