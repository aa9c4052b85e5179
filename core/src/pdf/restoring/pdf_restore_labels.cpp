/*
 * Finds the pseudonym labels among a page's characters and the box in which each is to be
 * replaced. page_labels groups the characters by text object and keeps the objects whose whole
 * trimmed text is a label. label_boxes picks the label boxes out of the page's fills by colour,
 * and chosen_box matches one to a label. The grouped objects point into the caller's characters,
 * whereas the finished PageLabel holds copies.
 */
#include "pdf/restoring/pdf_restore_labels.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "pdf/masking/mask_drawing.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf::detail {
namespace {

// What a text object holds, in content order.
struct ObjectText {
  std::uint32_t text_object = 0;
  std::string text;
  std::vector<const PageChar*> chars;
};

// Skips characters that lack a field, so label_of can dereference these fields untested. Objects
// are grouped by number even when interleaved: characters of objects 5, 7, 5 give two entries, 5
// first.
std::vector<ObjectText> object_texts(const std::vector<PageChar>& chars) {
  std::vector<ObjectText> objects;
  std::map<std::uint32_t, std::size_t> position;
  for (const PageChar& c : chars) {
    if (c.generated || !c.text_object || !c.glyph || !c.origin || !c.box) continue;
    // emplace keeps an existing entry, so at->second is the index of the object whether it is new
    // or already listed.
    const auto [at, added] = position.emplace(*c.text_object, objects.size());
    if (added) objects.push_back({.text_object = *c.text_object, .text = {}, .chars = {}});
    ObjectText& object = objects[at->second];
    object.text += c.text;
    object.chars.push_back(&c);
  }
  return objects;
}

PageLabel label_of(const ObjectText& object) {
  PageLabel label;
  label.text = std::string(text::trim_white_space(object.text));
  label.text_object = object.text_object;
  // An object is added together with its first character, so `chars` is not empty here.
  const PageChar& first = *object.chars.front();
  label.origin = *first.origin;
  label.size = first.font_size;
  label.angle = first.angle;
  label.box = *first.box;
  for (const PageChar* c : object.chars) {
    label.box = {std::min(label.box[0], (*c->box)[0]), std::min(label.box[1], (*c->box)[1]),
                 std::max(label.box[2], (*c->box)[2]), std::max(label.box[3], (*c->box)[3])};
    // The characters of a ligature share its glyph, which the first one stands for.
    if (!label.glyphs.empty() && label.glyphs.back().glyph == *c->glyph) continue;
    label.glyphs.push_back(
        {.glyph = *c->glyph, .code_point = glyph_char_of(*c), .origin = *c->origin});
  }
  // Sorted only after the loop, because the ligature test compares each glyph with the one added
  // just before it in content order.
  std::ranges::sort(label.glyphs, {}, &GlyphRef::glyph);
  return label;
}

// Compares whole steps of 0 to 255 rather than floats, so small rounding differences do not
// matter: 0.8 gives 204.
bool is_channel(float component, std::uint32_t rgba, int shift) {
  return std::lround(component * 255) == static_cast<long>((rgba >> shift) & 0xFF);
}

}  // namespace

std::vector<PageLabel> page_labels(const std::vector<PageChar>& chars) {
  static const text::Regex label_pattern = text::Regex::compile_fixed("^\\[[A-Z]+_\\d+\\]$");
  std::vector<PageLabel> labels;
  for (const ObjectText& object : object_texts(chars)) {
    const std::string_view trimmed = text::trim_white_space(object.text);
    // The engine decodes page text to valid UTF-8, so the search cannot fail.
    if (label_pattern.search(trimmed).value_or(false)) labels.push_back(label_of(object));
  }
  return labels;
}

std::vector<document::Box> label_boxes(std::span<const FilledArea> fills) {
  std::vector<document::Box> boxes;
  for (const FilledArea& fill : fills) {
    if (is_channel(fill.rgb[0], label_box_colour, 0) &&
        is_channel(fill.rgb[1], label_box_colour, 8) &&
        is_channel(fill.rgb[2], label_box_colour, 16)) {
      boxes.push_back(fill.box);
    }
  }
  return boxes;
}

document::Box chosen_box(const PageLabel& label, std::span<const document::Box> boxes) {
  // The middle decides, so a label that sticks out slightly past its box still finds it.
  const float x = (label.box[0] + label.box[2]) * 0.5f;
  const float y = (label.box[1] + label.box[3]) * 0.5f;
  for (const document::Box& box : boxes) {
    if (box[0] <= x && x <= box[2] && box[1] <= y && y <= box[3]) return box;
  }
  return label.box;
}

}  // namespace zephane::pdf::detail
