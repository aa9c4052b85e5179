/*
 * Replaces the pseudonym labels of a PDF with their values and returns the saved copy with a
 * report. regenerate_pdf opens the document, checks that it can be read whole, then hands its
 * pages one by one to a single PageRestore. For each page, restore finds the labels and their
 * boxes, draw queues the glyphs to remove and the text to add, and apply carries out both in one
 * edit. The report and the merged places gather results across pages, while boxes_ and edit_ are
 * set afresh for each page that has labels.
 */
#include "zephane/pdf/pdf_restore.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "pdf/content_operators.h"
#include "pdf/engine_internal.h"
#include "pdf/masking/masking_records.h"
#include "pdf/page_copy.h"
#include "pdf/reading/line_frame.h"
#include "pdf/restoring/pdf_restore_labels.h"
#include "zephane/pdf/step_error.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {
namespace {

using detail::PageLabel;
using table::RestoreReport;

constexpr std::uint32_t value_colour = pack_rgba(20, 20, 20, 255);
constexpr std::string_view value_font = "Helvetica";
constexpr std::string_view value_font_resource = "F0";
constexpr std::string_view unicode_font_resource = "U0";
// Floor for the size taken from the label, before any shrinking. The fitted floor is lower, so a
// value that starts at 4 can still shrink to 3.
constexpr float smallest_starting_size = 4;
constexpr float smallest_fitted_size = 3;
// Taken off the extent of the box before the value is fitted. narrowest_width then keeps the room
// positive: an extent of 5 leaves 3, which is raised to 4.
constexpr float width_allowance = 2;
constexpr float narrowest_width = 4;

// Pseudonyms in upper case, as written, to the longest value and the label's spellings
// when it has several; a later entry wins.
using ValueMap = std::unordered_map<std::string, table::detail::KnownLabel>;

// Labels on a page are matched with the letters A to Z only, so an entry written in lower case can
// be found only through its upper-case key.
ValueMap value_map(const std::vector<table::Correspondence>& entries) {
  ValueMap values;
  for (const table::Correspondence& entry : entries) {
    values.insert_or_assign(
        text::to_upper_full(entry.pseudonym),
        table::detail::KnownLabel{std::string(table::longest_value(entry.values)),
                                  table::merged_label(entry)});
  }
  return values;
}

// A character that the encoding lacks cannot survive the round trip: "é" comes back unchanged, "Ł"
// does not.
bool is_windows_1252(std::string_view text) {
  return text::decode_windows_1252(text::encode_windows_1252(text)) == text;
}

// Keeps the order of first appearance and lists a label once, however often it occurs.
void list_once(std::vector<std::string>& list, const std::string& label) {
  if (std::ranges::find(list, label) == list.end()) list.push_back(label);
}

// A value as the overlay shows it: its string operand in its font, its width at a size.
struct ValueText {
  // Refers to one of the resource name constants, which live as long as the program, so the view
  // stays valid.
  std::string_view font;
  std::string operand;
  float width = 0;
};

class PageRestore {
 public:
  PageRestore(PdfEngine& engine, PdfDocument& document, const ValueMap& values,
              RestoreReport& report, table::MergedPlaces& merged)
      : engine_(engine), document_(document), values_(values), report_(report), merged_(merged) {}

  Result<void> restore(std::size_t page) {
    Result<std::vector<PageChar>> chars = page_chars(document_, page);
    if (!chars) return fail(engine_step_error(step::page, page, chars.error()));
    std::vector<PageLabel> labels = detail::page_labels(*chars);
    // A page without labels is left as it is, and its fills are not read.
    if (labels.empty()) return {};
    Result<std::vector<FilledArea>> fills = document_.filled_areas(page);
    if (!fills) return fail(engine_step_error(step::page, page, fills.error()));
    boxes_ = detail::label_boxes(*fills);
    edit_ = PageEdit{.overlay_fonts = {std::string(value_font)}};

    // Labels of the highest text object come first, and the overlay and the report's lists follow
    // that order. The glyphs are put back in ascending order in apply.
    std::ranges::stable_sort(labels, std::ranges::greater{}, &PageLabel::text_object);
    for (const PageLabel& label : labels) {
      const auto value = values_.find(label.text);
      // An unknown label stays on the page and is reported; the other labels are still restored.
      if (value == values_.end()) {
        list_once(report_.unknown, label.text);
        continue;
      }
      const Result<bool> drawn = draw(label, value->second.value);
      if (!drawn) return fail(drawn.error());
      // Noted only once the value is drawn, so an undrawn label leaves no merged place. Pages are
      // recorded from 1: index 3 becomes page 4.
      if (*drawn && value->second.merged) {
        merged_.note(*value->second.merged,
                     table::RestorePlace{.page = static_cast<std::uint32_t>(page + 1)});
      }
    }
    // No glyph was queued, so every label was unknown or undrawn and the page needs no edit.
    if (edit_.glyphs.empty()) return {};
    return apply(page);
  }

 private:
  // A Windows-1252 value is measured in Helvetica, and a failure there is an error that ends the
  // restoration. Other values take their glyphs from the Unicode font file; if that fails or a
  // glyph is missing, the answer is an empty optional, which draw reports as an undrawn label.
  Result<std::optional<ValueText>> value_text(std::string_view value, float size) {
    if (is_windows_1252(value)) {
      Result<float> width = engine_.text_width(value_font, value, size);
      if (!width) return fail(engine_step_error(step::text, width.error()));
      return ValueText{value_font_resource, detail::windows_1252_literal(value), *width};
    }
    const Result<FontGlyphs> glyphs =
        engine_.font_glyphs(std::string(unicode_value_font_file), value, size);
    if (!glyphs || glyphs->missing > 0) return std::optional<ValueText>();
    return ValueText{unicode_font_resource, detail::glyph_string(glyphs->glyphs), glyphs->width};
  }

  // Draws the value over the label, or lists the label as undrawn and answers false.
  Result<bool> draw(const PageLabel& label, std::string_view value) {
    const document::Box box = detail::chosen_box(label, boxes_);
    const float start = std::max(label.size, smallest_starting_size);
    const float available =
        std::max(extent_along(box, label.angle) - width_allowance, narrowest_width);
    Result<std::optional<ValueText>> text = value_text(value, start);
    if (!text) return fail(std::move(text.error()));
    if (!*text) {
      list_once(report_.undrawn, label.text);
      return false;
    }
    const float width = (*text)->width;
    // Width grows in proportion to size, so a value 90 wide at size 12 with room for 60 is set at
    // 12 * 60 / 90 = 8. The floor wins over the fit: 100 wide at size 10 with room for 20 would
    // need 2, but gets 3.
    const float size =
        width > available ? std::max(start * available / width, smallest_fitted_size) : start;
    edit_.overlay += detail::text_object((*text)->font, size, label.origin[0], label.origin[1],
                                         label.angle, value_colour, (*text)->operand);
    // The font file is attached when the first value of the page needs it, and only once, since
    // later values share the same resource.
    if ((*text)->font == unicode_font_resource && edit_.overlay_font_files.empty()) {
      edit_.overlay_font_files.emplace_back(unicode_value_font_file);
    }
    // Queued only after the value has proved drawable; queued earlier, an undrawn label would lose
    // its glyphs with nothing in their place.
    edit_.glyphs.insert(edit_.glyphs.end(), label.glyphs.begin(), label.glyphs.end());
    ++report_.replaced;
    return true;
  }

  Result<void> apply(std::size_t page) {
    // unique drops only neighbours that are equal, so the glyphs must be sorted first; each glyph
    // is then asked for once.
    std::ranges::sort(edit_.glyphs, {}, &GlyphRef::glyph);
    const auto [first, last] = std::ranges::unique(edit_.glyphs, {}, &GlyphRef::glyph);
    edit_.glyphs.erase(first, last);
    auto edited = document_.edit_page(page, edit_);
    if (!edited) return fail(engine_step_error(step::regeneration, page, edited.error().cause));
    // A glyph that was not removed would remain on the page together with the value, so a single
    // one makes the whole restoration fail.
    if (std::ranges::find(edited->glyph_removed, false) != edited->glyph_removed.end()) {
      return fail(
          engine_step_error(step::label_removal, "libellé introuvable dans le contenu de la page"));
    }
    return {};
  }

  // These references must outlive the object; regenerate_pdf declares what they refer to before
  // it, or receives it from its caller.
  PdfEngine& engine_;
  PdfDocument& document_;
  const ValueMap& values_;
  RestoreReport& report_;
  table::MergedPlaces& merged_;
  std::vector<document::Box> boxes_;
  PageEdit edit_;
};

std::string unreadable_page(std::size_t page) {
  return "PDF illisible : page " + std::to_string(page + 1) + " : ";
}

// A restored copy must hold every label of its source: a page that cannot be read whole,
// or that the page tree lost, is refused before anything is restored.
Result<void> check_readable(const PdfDocument& document, std::size_t pages) {
  for (std::size_t page = 0; page < pages; ++page) {
    const Result<bool> whole = document.content_whole(page);
    if (!whole) return fail(unreadable_page(page) + whole.error());
    if (!*whole) {
      return fail(unreadable_page(page) + "contenu incomplet (fichier endommagé ou tronqué)");
    }
  }
  // Asked apart from the loop, which visits only the page indices below `pages`.
  const Result<std::optional<std::size_t>> lost = document.lost_page();
  if (!lost) return fail("PDF illisible : " + lost.error());
  if (*lost) {
    return fail(unreadable_page(**lost) +
                "absente de l'arbre des pages du fichier (fichier endommagé)");
  }
  return {};
}

}  // namespace

Result<table::RestoredFile> regenerate_pdf(PdfEngine& engine, std::string_view bytes,
                                           const std::vector<table::Correspondence>& entries) {
  Result<PdfDocument> source = open_pdf_bytes(engine, bytes);
  if (!source) return fail(std::move(source.error()));
  const ValueMap values = value_map(entries);
  Result<std::size_t> pages = source->page_count();
  if (!pages) return fail(engine_step_error(step::page, pages.error()));
  if (*pages == 0) return fail(std::string(pageless_pdf_message));
  if (Result<void> readable = check_readable(*source, *pages); !readable) {
    return fail(std::move(readable.error()));
  }

  table::RestoredFile out;
  table::MergedPlaces merged;
  PageRestore restoring(engine, *source, values, out.report, merged);
  for (std::size_t page = 0; page < *pages; ++page) {
    // The first page that fails ends the work before anything is saved, so the caller gets an
    // error and no partly restored file.
    if (Result<void> restored = restoring.restore(page); !restored) {
      return fail(std::move(restored.error()));
    }
  }
  // Gives up the merged places, so it must follow the last call to restore.
  std::move(merged).add_to(out.report);
  Result<std::string> saved = detail::saved_copy_of_pages(engine, *source, *pages);
  if (!saved) return fail(std::move(saved.error()));
  out.bytes = std::move(*saved);
  return out;
}

}  // namespace zephane::pdf
