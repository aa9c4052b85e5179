#include "zephane/pdf/masking_writer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pdf/engine_internal.h"
#include "pdf/masking/mask_drawing.h"
#include "pdf/masking/mask_geometry.h"
#include "pdf/masking/masking_records.h"
#include "pdf/page_copy.h"
#include "pdf/reading/page_reading.h"
#include "pdf/reading/pages_in_order.h"
#include "zephane/pdf/step_error.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

using document::ExportMode;
using document::ExportReport;
using document::Redaction;

std::string page_warning(std::size_t page, const std::string& text) {
  return "Page " + std::to_string(page + 1) + " : " + text;
}

std::string unrewritten_form_warning(std::size_t page) {
  return page_warning(page,
                      "un bloc imbriqué n'a pas pu être mis à plat ; la vérification dira "
                      "si des données subsistent.");
}

std::string unremoved_chars_warning(std::size_t page, std::size_t count) {
  return page_warning(page, std::to_string(count) +
                                " caractère(s) sensible(s) se trouvent dans un bloc imbriqué non "
                                "réécrit ; ils sont recouverts mais la vérification dira s'ils "
                                "subsistent.");
}

std::string unreadable_image_warning(std::size_t page) {
  return page_warning(page, "image illisible, seulement recouverte.");
}

// The pages from `first` (from 0) of the `count` the file counts, left out of the copy
// because `first` cannot be loaded, named as the opening names them.
std::string left_out_pages_warning(std::size_t first, std::size_t count, const std::string& cause) {
  return unloadable_pages_warning(first, count, cause, "elle n'est pas dans le fichier produit.",
                                  "ne sont pas dans le fichier produit.");
}

// The glyphs that drew the sensitive characters, each once, in glyph order, each told by
// the first character it drew.
std::vector<GlyphRef> sensitive_glyphs(const std::vector<PageChar>& chars,
                                       const std::vector<std::uint64_t>& sensitive) {
  std::vector<std::uint32_t> numbers;
  for (const std::uint64_t i : sensitive) {
    if (chars[i].glyph) numbers.push_back(*chars[i].glyph);
  }
  // Glyphs are numbered in content order, which the characters mostly follow.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

  // Only the sensitive glyphs' first characters are needed, looked up by glyph number
  // (numbers count from 0 on the page).
  constexpr std::size_t other_glyph = static_cast<std::size_t>(-1);
  constexpr std::size_t unseen = static_cast<std::size_t>(-2);
  std::vector<std::size_t> first_char(numbers.empty() ? 0 : numbers.back() + std::size_t{1},
                                      other_glyph);
  for (const std::uint32_t number : numbers) first_char[number] = unseen;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (!chars[i].glyph || *chars[i].glyph >= first_char.size()) continue;
    std::size_t& first = first_char[*chars[i].glyph];
    if (first == unseen) first = i;
  }
  std::vector<GlyphRef> glyphs;
  glyphs.reserve(numbers.size());
  for (const std::uint32_t number : numbers) {
    const PageChar& c = chars[first_char[number]];
    glyphs.push_back({number, glyph_char_of(c), c.origin.value_or(std::array<float, 2>{})});
  }
  return glyphs;
}

// What the edit removed: the count of sensitive characters still drawn, and of text
// objects that lost a glyph.
struct Removal {
  std::size_t chars_left = 0;
  std::size_t text_objects = 0;
};

Removal removal_of(const std::vector<PageChar>& chars, const std::vector<std::uint64_t>& sensitive,
                   const std::vector<GlyphRef>& glyphs, const std::vector<bool>& removed) {
  // Glyph and text object numbers count from 0 on the page: flags by number.
  std::vector<bool> gone(glyphs.empty() ? 0 : glyphs.back().glyph + std::size_t{1});
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (removed[i]) gone[glyphs[i].glyph] = true;
  }
  Removal removal;
  std::vector<bool> text_objects;
  for (const std::uint64_t i : sensitive) {
    const PageChar& c = chars[i];
    if (!c.glyph || *c.glyph >= gone.size() || !gone[*c.glyph]) {
      removal.chars_left++;
    } else if (c.text_object) {
      if (*c.text_object >= text_objects.size()) text_objects.resize(*c.text_object + 1);
      if (!text_objects[*c.text_object]) removal.text_objects++;
      text_objects[*c.text_object] = true;
    }
  }
  return removal;
}

Result<void> edit(PdfDocument& document, std::size_t page, const PageEdit& request,
                  PageEditResult& result) {
  auto edited = document.edit_page(page, request);
  if (!edited) {
    return fail(
        engine_step_error(edited.error().image_writing ? step::image_writing : step::regeneration,
                          page, edited.error().cause));
  }
  result = std::move(*edited);
  return {};
}

// A masked page as its edit needs it, made from the page's characters: which of them are
// sensitive, the zones drawn over them and the edit that removes them.
struct MaskedPage {
  Result<PageDamage> read;  // the characters
  std::vector<PageChar> chars;
  std::vector<std::uint64_t> sensitive;
  std::size_t zones = 0;
  Result<void> overlay_made;  // its zones and labels drawn in the edit's overlay
  PageEdit request;
};

bool short_of_memory(const MaskedPage& page) {
  return !page.read && failed_for_memory(page.read.error());
}

// The width of `text` at `size` in the labels' font, by the engine of `document`.
Result<float> label_width(const PdfDocument& document, std::string_view text, float size) {
  const EngineAccess::Document& impl = EngineAccess::of(document);
  const std::string font(label_font_name);
  float width = 0;
  const zpe_status status =
      impl.api().text_width(impl.engine, font.c_str(), text.data(), text.size(), size, &width);
  if (status != ZPE_OK) return fail(engine_failure(impl.api(), impl.engine, status));
  return width;
}

// Reads page `page` with `document` and makes the edit that treats its `redactions`.
void prepare(const PdfDocument& document, std::size_t page, std::span<const Redaction> redactions,
             ExportMode mode, std::vector<PageChar>& chars, MaskedPage& into) {
  into.read = page_chars(document, page, chars);
  std::swap(into.chars, chars);
  if (!into.read) return;
  into.sensitive = sensitive_chars(redactions, into.chars);
  const std::vector<MaskItem> items = make_mask_items(redactions, into.chars);
  into.zones = items.size();
  const LabelMeasure measure = [&document](std::string_view text, float size) {
    return label_width(document, text, size);
  };
  Result<std::string> overlay = mask_overlay(items, into.chars, mode, measure);
  into.overlay_made = overlay ? Result<void>() : fail(std::move(overlay).error());
  if (!into.overlay_made) return;
  into.request.glyphs = sensitive_glyphs(into.chars, into.sensitive);
  into.request.image_areas = image_areas(items);
  into.request.overlay = std::move(*overlay);
  into.request.overlay_fonts.clear();
  if (mode == ExportMode::pseudonymiser)
    into.request.overlay_fonts = {std::string(label_font_name)};
}

// The redactions of each page that has some, in page order, below `count`.
struct PagesWithRedactions {
  std::vector<std::size_t> pages;
  std::vector<std::span<const Redaction>> redactions;
};

PagesWithRedactions pages_of(std::span<const Redaction> in_order, std::size_t count) {
  PagesWithRedactions of;
  std::size_t first = 0;
  while (first < in_order.size()) {
    std::size_t end = first;
    while (end < in_order.size() && in_order[end].page == in_order[first].page) ++end;
    if (in_order[first].page < count) {
      of.pages.push_back(in_order[first].page);
      of.redactions.push_back(in_order.subspan(first, end - first));
    }
    first = end;
  }
  return of;
}

// The pages with redactions, read and prepared ahead while the pages before them are
// edited; asked for in page order, once for each of those pages.
class MaskedPages {
 public:
  MaskedPages(const PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
              PagesWithRedactions pages, ExportMode mode)
      : pages_(std::move(pages)),
        readings_(
            engine, bytes, document, pages_.pages.size(),
            ahead_workers(pages_.pages.size(), most_readers),
            [this, mode](const PdfDocument& from, std::size_t item, std::vector<PageChar>& chars,
                         MaskedPage& into) {
              prepare(from, pages_.pages[item], pages_.redactions[item], mode, chars, into);
            },
            short_of_memory) {}

  const MaskedPage& next() {
    readings_.read(next_++, page_);
    return page_;
  }

 private:
  // Editing a page takes about as long as reading it and making its edit: two readers keep
  // ahead of it.
  static constexpr std::size_t most_readers = 2;

  const PagesWithRedactions pages_;
  PagesInOrder<MaskedPage> readings_;
  std::size_t next_ = 0;
  MaskedPage page_;  // its memory serves again from page to page
};

Result<void> mask_page(PdfDocument& document, std::size_t page, bool has_redactions,
                       MaskedPages& masked_pages, ExportReport& report) {
  const Result<std::uint32_t> annotations = document.remove_annotations(page);
  if (!annotations) return fail(engine_step_error(step::page, page, annotations.error()));
  report.annotations_removed += *annotations;

  PageEditResult result;
  if (!has_redactions) return edit(document, page, {}, result);

  const MaskedPage& masked = masked_pages.next();
  if (!masked.read) return fail(engine_step_error(step::text, page, masked.read.error()));
  report.zones += masked.zones;
  if (!masked.overlay_made) {
    return fail(engine_step_error(step::label, masked.overlay_made.error()));
  }
  const PageEdit& request = masked.request;
  if (Result<void> done = edit(document, page, request, result); !done) return done;

  const Removal removal =
      removal_of(masked.chars, masked.sensitive, request.glyphs, result.glyph_removed);
  report.text_objects_rewritten += removal.text_objects;
  report.images_modified += result.images_repainted;
  for (std::uint32_t i = 0; i < result.forms_unrewritten; ++i) {
    report.warnings.push_back(unrewritten_form_warning(page));
  }
  if (removal.chars_left > 0)
    report.warnings.push_back(unremoved_chars_warning(page, removal.chars_left));
  for (std::uint32_t i = 0; i < result.images_unreadable; ++i) {
    report.warnings.push_back(unreadable_image_warning(page));
  }
  return {};
}

// What masking the pages gave: how many of them the copy keeps, and the page during whose
// masking the engine repaired the file, if it did, the pages after it left as they are.
struct MaskedRun {
  std::size_t kept = 0;
  std::optional<std::size_t> repaired_at;
};

// Masks the `count` pages of `document` one after another, `in_order` holding their
// redactions in page order. A page that cannot be loaded ends the copy before it, as it
// ended the analysis, which searched none of the pages from it on (a page tree that counts
// pages the file does not hold); the report names them. A first page that cannot be loaded
// fails the export.
Result<MaskedRun> mask_pages(PdfEngine& engine, std::string_view bytes, PdfDocument& document,
                             std::size_t count, std::span<const Redaction> in_order,
                             ExportMode mode, ExportReport& report) {
  const bool repaired_at_open = repaired(document);
  MaskedPages masked_pages(engine, bytes, document, pages_of(in_order, count), mode);
  std::size_t next = 0;  // the first redaction of this page or a later one
  for (std::size_t page = 0; page < count; ++page) {
    const std::size_t first = next;
    while (next < in_order.size() && in_order[next].page == page) ++next;
    if (Result<void> done = mask_page(document, page, next > first, masked_pages, report); !done) {
      const Result<PdfPageInfo> loaded = document.page_info(page);
      if (page == 0 || loaded || next > first) return fail(done.error());
      report.warnings.push_back(left_out_pages_warning(page, count, loaded.error()));
      const bool repaired_here = repaired(document) != repaired_at_open;
      return MaskedRun{page, repaired_here ? std::optional(page) : std::nullopt};
    }
    if (repaired(document) != repaired_at_open) return MaskedRun{page + 1, page};
  }
  return MaskedRun{count, std::nullopt};
}

}  // namespace

Result<MaskedPdf> write_masked_pdf(PdfEngine& engine, std::string_view bytes,
                                   std::span<const Redaction> redactions, ExportMode mode) {
  // The caller's bytes outlive the writing: the engine need not hold a copy of them.
  Result<PdfDocument> document = open_pdf_held(engine, bytes, OpenedBytes::in_place);
  if (!document) return fail(document.error());
  std::vector<Redaction> sorted;
  const std::span<const Redaction> in_order = in_page_order(redactions, sorted);
  const Result<std::size_t> pages = document->page_count();
  if (!pages) return fail(engine_step_error(step::page, pages.error()));

  MaskedPdf out;
  Result<MaskedRun> run = mask_pages(engine, bytes, *document, *pages, in_order, mode, out.report);
  if (!run) return fail(std::move(run.error()));
  if (run->repaired_at) {
    // The engine's repair of the file dropped the edits of the pages before: they are made
    // again in a document of their own, repaired first by reading the page that led to it
    // (a failure to read it shows again in the pass).
    document = open_pdf_held(engine, bytes, OpenedBytes::in_place);
    if (!document) return fail(document.error());
    std::vector<PageChar> chars;
    static_cast<void>(page_chars(*document, *run->repaired_at, chars));
    out = {};
    run = mask_pages(engine, bytes, *document, *pages, in_order, mode, out.report);
    if (!run) return fail(std::move(run.error()));
  }

  Result<std::string> saved = detail::saved_copy_of_pages(engine, *document, run->kept);
  if (!saved) return fail(std::move(saved.error()));
  out.bytes = std::move(*saved);
  return out;
}

}  // namespace zephane::pdf
