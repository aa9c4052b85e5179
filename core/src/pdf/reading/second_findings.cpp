#include <algorithm>
#include <vector>

#include "pdf/engine_internal.h"
#include "pdf/reading/page_reading.h"
#include "pdf/reading/pages_in_order.h"
#include "zephane/detect/detect.h"
#include "zephane/doctypes/doctype.h"
#include "zephane/pdf/second_reading.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {

namespace {

// Reading a page and searching it cost about the same: as many readers as an analysis.
constexpr std::size_t most_readers = 4;

// Page numbers are 16-bit wherever a page is named.
constexpr std::size_t most_pages = std::size_t{1} << 16;

using PageFound = Result<std::vector<SecondFinding>>;

bool short_of_memory(const PageFound& found) { return !found && failed_for_memory(found.error()); }

bool has_alphanumeric(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar c = text::decode_at(text, at);
    if (text::is_alphanumeric(c.code_point)) return true;
    at += c.length;
  }
  return false;
}

// The glyphs of the letters and digits whose bytes lie in [start, end).
std::vector<ReadGlyph> glyphs_within(const SecondReading& reading, std::uint64_t start,
                                     std::uint64_t end) {
  const auto first = std::ranges::lower_bound(
      reading.glyphs, start, {}, [](const ReadGlyph& g) { return std::uint64_t{g.start}; });
  std::vector<ReadGlyph> glyphs;
  for (auto g = first; g != reading.glyphs.end() && g->start < end; ++g) {
    if (g->end <= end && text::is_alphanumeric(g->code_point)) glyphs.push_back(*g);
  }
  return glyphs;
}

// The finding of the same kind that the block finds up to `cut`, where `finding` ran past
// it onto a line it does not take whole; none when the block finds none there.
std::optional<detect::Finding> found_before(const SecondReading& reading,
                                            const detect::Finding& finding, std::uint64_t cut,
                                            const detect::TermsList& terms,
                                            const detect::TypeDefaults& type) {
  const std::string_view text = reading.text;
  const std::size_t line_feed = text.rfind('\n', finding.start);
  const std::size_t block = line_feed == std::string_view::npos ? 0 : line_feed + 1;
  for (detect::Finding& again : detect::detect(text.substr(block, cut - block), terms, type)) {
    again.start += block;
    again.end += block;
    if (again.category == finding.category && again.start < cut && finding.start < again.end) {
      return std::move(again);
    }
  }
  return std::nullopt;
}

// Page k read again and searched, its findings kept to the lines they take whole.
void find_on_page(const PdfDocument& document, std::size_t k, const detect::TermsList& terms,
                  const detect::TypeDefaults& type, const SecondFindingFilter& keep,
                  PageFound& into) {
  Result<SecondReading> reading = read_page_again(document, k);
  if (!reading) {
    into = fail(std::move(reading).error());
    return;
  }
  std::vector<SecondFinding> kept;
  for (detect::Finding& finding : detect::detect(reading->text, terms, type)) {
    if (const auto cut = line_cut(*reading, finding.start, finding.end)) {
      std::optional<detect::Finding> before = found_before(*reading, finding, *cut, terms, type);
      if (!before) continue;
      finding = std::move(*before);
    }
    SecondFinding found{.page = static_cast<std::uint16_t>(k),
                        .page_height = reading->page_height,
                        .finding = std::move(finding),
                        .glyphs = {}};
    found.glyphs = glyphs_within(*reading, found.finding.start, found.finding.end);
    if (!found.glyphs.empty() && keep(found)) kept.push_back(std::move(found));
  }
  into = std::move(kept);
}

}  // namespace

std::optional<std::uint64_t> line_cut(const SecondReading& reading, std::uint64_t start,
                                      std::uint64_t end) {
  const std::string_view text = reading.text;
  // The last join inside the span: only the line after it can be taken in part.
  const auto after = std::ranges::upper_bound(reading.line_joins, start);
  const auto until = std::ranges::lower_bound(reading.line_joins, end);
  if (after == until) return std::nullopt;
  const std::size_t next_join = until != reading.line_joins.end() ? *until : text.size();
  const std::size_t line_end = std::min({text.find('\n', end), next_join, text.size()});
  if (!has_alphanumeric(text.substr(end, line_end - end))) return std::nullopt;
  return *(until - 1);
}

Result<SecondFindings> find_in_second_reading(const PdfEngine& model, std::string_view bytes,
                                              const detect::TermsList& terms,
                                              const SecondFindingFilter& keep) {
  // An engine of its own: `model` may be in use on another thread meanwhile.
  Result<PdfEngine> engine = engine_alike(model);
  if (!engine) return fail("PDF illisible : " + engine.error());
  Result<PdfDocument> document = open_pdf_held(*engine, bytes, OpenedBytes::in_place);
  if (!document) return fail(document.error());
  const Result<std::size_t> pages_held = document->page_count();
  if (!pages_held) return fail("PDF illisible : " + pages_held.error());
  const std::size_t count = std::min(*pages_held, most_pages);

  const detect::TypeDefaults type = doctypes::type_defaults(terms);
  const PageRead<PageFound> read = [&](const PdfDocument& from, std::size_t k,
                                       std::vector<PageChar>&, PageFound& into) {
    find_on_page(from, k, terms, type, keep, into);
  };
  PagesInOrder<PageFound> pages(*engine, bytes, *document, count,
                                ahead_workers(count, most_readers), read, short_of_memory);
  SecondFindings found;
  PageFound page;
  for (std::size_t k = 0; k < count; ++k) {
    pages.read(k, page);
    if (!page) {
      // From a page that cannot be loaded on, the copy holds none, as the export leaves them
      // out: nothing of them is shown.
      if (k > 0 && !document->page_info(k)) break;
      found.unread.emplace_back(static_cast<std::uint16_t>(k), std::move(page).error());
      continue;
    }
    for (SecondFinding& finding : *page) found.kept.push_back(std::move(finding));
  }
  return found;
}

}  // namespace zephane::pdf
