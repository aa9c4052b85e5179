#include "zephane/pdf/pdf_analysis.h"

#include <malloc.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "pdf/engine_internal.h"
#include "pdf/reading/kept_findings.h"
#include "pdf/reading/kept_page.h"
#include "pdf/reading/mapped_memory.h"
#include "pdf/reading/ocr_margins.h"
#include "pdf/reading/ordered_jobs.h"
#include "pdf/reading/packed_detections.h"
#include "pdf/reading/page_reading.h"
#include "pdf/reading/pattern_warm_up.h"
#include "zephane/detect/detect.h"
#include "zephane/detect/name_keys.h"
#include "zephane/detect/propagation.h"
#include "zephane/doctypes/classification.h"
#include "zephane/doctypes/doctype.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/text/folding.h"
#include "zephane/text/french_number.h"
#include "zephane/text/regex.h"

namespace zephane::pdf {

namespace {

using detect::Finding;

constexpr std::string_view ocr_pages_prefix = "Page(s) lue(s) par OCR";
constexpr std::string_view pages_without_text_prefix = "Page(s) sans texte lisible";
constexpr std::string_view image_without_text_prefix = "Image sans texte lisible";
constexpr std::string_view unreadable_font_prefix = "Page(s) dont une police est illisible";
constexpr std::string_view incomplete_content_prefix = "Page(s) lue(s) en partie";
constexpr std::string_view no_text_in_image =
    "Aucun texte n'a été lu dans cette image. Tracez un cadre sur ce qui doit être masqué "
    "(visage, signature…).";

// Page indexes are 16-bit everywhere a page is named.
constexpr std::size_t max_pages = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;

// Pages keep their text in arenas of this many pages each, given back once the pages'
// findings are placed: a long document's kept pages are not all held beside its
// detections.
constexpr std::size_t pages_per_arena = 32;
constexpr std::size_t arena_first_buffer = std::size_t{64} << 10;

struct ReadPage {
  document::PageInfo info;
  KeptPage kept;
  bool has_visible_char = false;  // still known once the page is given back
  PageDamage damage;
};

// A page the pattern engine could not search in full is named, so that the user reviews
// it rather than take it for clean.
void note_incomplete_search(std::uint16_t index, const detect::SearchProblems& problems,
                            std::vector<std::string>& warnings) {
  for (const std::string& problem : problems) {
    std::string warning = "Page " + std::to_string(index + 1u) + " : " + problem +
                          " Relisez cette page vous-même avant d'exporter.";
    if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
      warnings.push_back(std::move(warning));
    }
  }
}

// What the detection's first pass gives: the fixed rules' findings of each page, kept
// until its detection, the values they find anywhere in the document, looked for on every
// page, and what the document's automatic choices count in its pages.
struct FixedRulesFound {
  detect::KnownValues known;
  KeptFindings fixed;
  std::vector<std::string> warnings;  // of searches left incomplete
  doctypes::DocumentCounts choices;
};

// The first pass over the pages given in page order, their rules run side by side while
// later pages are read; the automatic choices count in each page on the way, so that the
// document is classified without a pass of its own over its whole text.
class FixedRulesPass {
 public:
  FixedRulesPass(std::size_t threads, doctypes::AutomaticChoices choices)
      : choices_(choices), jobs_(threads) {}

  void add(std::uint16_t index, std::string_view text) {
    struct Page {
      std::string text;  // its own: the page it comes from may move meanwhile
      detect::FixedFindings fixed;
      std::vector<Finding> values;
      detect::SearchProblems problems;
      doctypes::UnitCounts choices;
    };
    const auto page = std::make_shared<Page>(std::string(text));
    jobs_.add(
        [page, choices = choices_] {
          // Its rules and the automatic choices search the page's places sorted once.
          const text::SearchedText searched(page->text);
          page->fixed = detect::run_fixed_rules(page->text, &page->problems);
          page->values = detect::run_detectors(page->text, {}, {}, page->fixed);
          page->choices = doctypes::UnitCounts(page->text, choices);
        },
        [this, page, index] {
          found_.known.add(page->values);
          found_.fixed.add(page->fixed, page->text);
          note_incomplete_search(index, page->problems, found_.warnings);
          found_.choices.add(std::move(page->choices));
        });
  }

  // Every page given.
  FixedRulesFound finish() {
    jobs_.finish();
    return std::move(found_);
  }

 private:
  doctypes::AutomaticChoices choices_;
  FixedRulesFound found_;
  OrderedJobs jobs_;  // last, so that no job outlives what it fills
};

struct ReadPages {
  // What the pages keep, first: it must outlive them.
  std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> kept_memory;
  std::vector<ReadPage> pages;
  std::vector<std::string> warnings;  // pages left out
  // Each page given as soon as it is read and taken in order, up to the first scan: the
  // others once read by OCR.
  std::unique_ptr<FixedRulesPass> fixed_rules;

  // The arena of pages[place].
  std::pmr::memory_resource* memory_for(std::size_t place) {
    const std::size_t arena = place / pages_per_arena;
    while (kept_memory.size() <= arena) {
      kept_memory.push_back(std::make_unique<std::pmr::monotonic_buffer_resource>(
          arena_first_buffer, &mapped_memory()));
    }
    return kept_memory[arena].get();
  }

  // Once the findings of pages[place] are placed: the arena's memory goes back to the
  // system when its last page is done.
  void placed(std::size_t place) {
    if ((place + 1) % pages_per_arena != 0 && place + 1 != pages.size()) return;
    const std::size_t arena = place / pages_per_arena;
    for (std::size_t k = arena * pages_per_arena; k <= place; ++k) {
      pages[k].kept = KeptPage(kept_memory[arena].get());
    }
    kept_memory[arena]->release();
  }
};

std::string left_out_warning(std::size_t first, std::size_t count, const std::string& cause) {
  return unloadable_pages_warning(first, count, cause, "elle n'a pas été analysée.",
                                  "n'ont pas été analysées.");
}

// The pages taken in order up to the first one that cannot be loaded, and the scans among
// them, to be read by OCR together at the end.
struct TakenPages {
  TakenPages(std::size_t search_threads, doctypes::AutomaticChoices choices) {
    read.fixed_rules = std::make_unique<FixedRulesPass>(search_threads, choices);
  }

  ReadPages read;
  std::vector<std::uint16_t> scans;
  std::vector<std::size_t> scan_places;  // in read.pages
  std::optional<std::string> unreadable;
  bool stopped = false;  // at a page that cannot be loaded

  bool take(std::size_t i, std::size_t count, PageReading& reading) {
    stopped = true;
    if (!reading.info) {
      read.warnings.push_back(left_out_warning(i, count, reading.info.error()));
      return false;
    }
    if (!reading.kept) {
      unreadable = std::move(reading.kept).error();
      return false;
    }
    stopped = false;
    const PdfPageInfo& info = *reading.info;
    const auto index = static_cast<std::uint16_t>(i);
    std::pmr::memory_resource* memory = read.memory_for(read.pages.size());
    ReadPage page{{}, KeptPage(memory), false, reading.damage};
    page.info.index = index;
    page.info.width = info.width;
    page.info.height = info.height;
    page.info.image_count = info.image_objects;
    page.info.ocr = !*reading.kept;
    if (page.info.ocr) {
      scans.push_back(index);
      scan_places.push_back(read.pages.size());
    } else {
      page.kept = KeptPage(reading.packed, memory);
      if (scans.empty()) read.fixed_rules->add(index, page.kept.text());
    }
    read.pages.push_back(std::move(page));
    return true;
  }
};

// A page the file holds that its page tree lost is named. Finding one reads every object
// of the file: it is looked for only in a file where something else was amiss.
void note_lost_page(const PdfDocument& document, ReadPages& read) {
  const bool damaged = document.warned() || std::ranges::any_of(read.pages, [](const ReadPage& p) {
                         return p.damage != PageDamage{};
                       });
  if (!damaged) return;
  const Result<std::optional<std::size_t>> lost = document.lost_page();
  if (lost && *lost) {
    read.warnings.push_back("Page " + std::to_string(**lost + 1) +
                            " absente de l'arbre des pages du fichier (fichier endommagé) : "
                            "elle n'a pas été analysée.");
  }
}

// The pages in order up to the first one that cannot be loaded, read side by side where
// that is worth it. The scans among them are read by OCR together at the end, so a page
// whose text cannot be read fails the reading only when no scan before it does: as if the
// pages were read one after another.
Result<ReadPages> read_pages(PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
                             doctypes::AutomaticChoices choices) {
  const Result<std::size_t> count = document.page_count();
  if (!count) return fail("PDF illisible : " + count.error());
  if (*count == 0) return fail(std::string(pageless_pdf_message));
  const std::size_t readable = std::min(*count, max_pages);
  const PatternWarmUp warm_up;
  const std::size_t searching = search_threads(readable);
  std::optional<TakenPages> pages_taken(std::in_place, searching, choices);
  const PageTaker take = [&](std::size_t i, PageReading& reading) {
    return pages_taken->take(i, *count, reading);
  };
  const std::size_t threads = reading_threads(readable);
  if (threads <= 1 || !read_side_by_side(engine, bytes, document, readable, threads, take)) {
    pages_taken.emplace(searching, choices);  // what was taken, and its search, gone first
    read_one_by_one(document, 0, readable, take);
  }
  TakenPages& taken = *pages_taken;
  ReadPages& read = taken.read;
  if (*count > max_pages && !taken.stopped) {
    read.warnings.push_back("Les pages " + std::to_string(max_pages + 1) + " à " +
                            std::to_string(*count) + " n'ont pas été analysées : Zephane analyse " +
                            text::french_number(max_pages) + " pages au plus.");
  }
  const std::vector<std::uint16_t>& scans = taken.scans;
  if (!scans.empty()) {
    Result<std::vector<std::vector<PageChar>>> scanned =
        ocr_pages(engine, document_hash(bytes), document, scans);
    if (!scanned) return fail(std::move(scanned).error());
    for (std::size_t k = 0; k < scans.size(); ++k) {
      const std::size_t place = taken.scan_places[k];
      read.pages[place].kept = KeptPage((*scanned)[k], read.memory_for(place));
      (*scanned)[k] = {};
    }
  }
  if (taken.unreadable) return fail(std::move(*taken.unreadable));
  if (!taken.stopped) note_lost_page(document, read);
  for (ReadPage& page : read.pages) {
    page.info.char_count = page.kept.char_count();
    page.has_visible_char = page.kept.has_visible_char();
  }
  if (!scans.empty()) {
    for (std::size_t k = taken.scan_places.front(); k < read.pages.size(); ++k) {
      read.fixed_rules->add(read.pages[k].info.index, read.pages[k].kept.text());
    }
  }
  return std::move(read);
}

// The findings of `page` that stand on it, packed with their rectangles.
PackedDetections packed_findings(const ReadPage& page, const std::vector<Finding>& findings) {
  PackedDetections packed(page.info.index, page.info.height, page.info.ocr);
  if (findings.empty()) return packed;
  const PagePlaces places = page.kept.places();
  std::size_t number = 0;
  for (const Finding& finding : findings) {
    ++number;  // dropped findings keep their number
    const std::uint64_t start = places.char_position(finding.start);
    const std::uint64_t end = places.char_position(finding.end);
    std::vector<SpanRect> spans = places.span_rects(start, end);
    if (spans.empty()) continue;
    if (page.info.ocr) {
      for (SpanRect& span : spans) span.box = with_ocr_margins(span.box);
    }
    packed.add(number, start, end, finding, spans);
  }
  return packed;
}

// The pages searched side by side, their detections packed in page order; gives back
// the pages' kept text as their findings are packed. The search's tables are gone on
// return.
std::vector<PackedDetections> packed_detections_of(ReadPages& read, FixedRulesFound found,
                                                   const detect::TermsList& effective_terms,
                                                   std::vector<std::string>& search_warnings) {
  const std::vector<ReadPage>& pages = read.pages;
  search_warnings = std::move(found.warnings);
  const detect::Propagation propagation(std::move(found.known));
  const detect::TypeDefaults type = doctypes::type_defaults(effective_terms);
  std::vector<PackedDetections> packed;
  packed.reserve(pages.size());
  OrderedJobs jobs(search_threads(pages.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    struct Searched {
      detect::FixedFindings fixed;
      detect::SearchProblems problems;
      PackedDetections packed;
    };
    const auto searched = std::make_shared<Searched>();
    searched->fixed = found.fixed.take(i, pages[i].kept.text());
    jobs.add(
        [&, searched, i] {
          const ReadPage& page = pages[i];
          // The page is folded once for its own values and for the document's.
          const text::TermSearch search(page.kept.text());
          std::vector<Finding> findings =
              detect::detect(page.kept.text(), effective_terms, type, std::move(searched->fixed),
                             search, &searched->problems);
          searched->fixed = {};
          propagation.propagate(page.kept.text(), findings, search);
          searched->packed = packed_findings(page, findings);
        },
        [&, searched, i] {
          note_incomplete_search(pages[i].info.index, searched->problems, search_warnings);
          // Copied on this thread: a worker's memory serves its next pages, this thread's
          // the detections made of these bytes once they are given back.
          packed.push_back(searched->packed);
          // Every page before is packed too, and those searched meanwhile are in arenas
          // after its own.
          read.placed(i);
        });
  }
  jobs.finish();
  return packed;
}

// The detections of every page, their name keys unified, in a list of their exact
// number: the unification's tables are gone before the list is made.
std::vector<document::Detection> detections_of(ReadPages& read, FixedRulesFound found,
                                               const detect::TermsList& effective_terms,
                                               std::vector<std::string>& search_warnings) {
  std::vector<PackedDetections> packed =
      packed_detections_of(read, std::move(found), effective_terms, search_warnings);
  std::vector<std::string> person_keys;
  {
    std::vector<detect::PersonName> persons;
    for (const PackedDetections& page : packed) page.add_persons(persons);
    person_keys = detect::unified_name_keys(persons);
  }
  std::size_t count = 0;
  for (const PackedDetections& page : packed) count += page.count();
  std::vector<document::Detection> detections;
  // What the search and the unification freed goes back to the system before the list
  // is made: left to the allocator, it would stay in the process beside the list, which
  // cannot reuse the scattered pieces.
  malloc_trim(0);
  detections.reserve(count);
  std::span<std::string> keys_left(person_keys);
  for (PackedDetections& page : packed) {
    // Moved from, so that its bytes go once unpacked: assigned an empty one, a string
    // would keep its memory.
    const PackedDetections unpacked = std::move(page);
    unpacked.unpack_into(detections, keys_left);
  }
  return detections;
}

// "{prefix} : {pages}. {advice}", when some page is named.
void add_pages_warning(std::vector<std::string>& warnings, std::string_view prefix,
                       std::span<const std::uint64_t> pages, std::string_view advice) {
  if (pages.empty()) return;
  warnings.push_back(std::string(prefix) + " : " + format_page_list(pages) + ". " +
                     std::string(advice));
}

std::vector<std::string> page_warnings(const document::Analysis& analysis,
                                       const std::vector<ReadPage>& pages) {
  std::vector<std::uint64_t> ocr, without_text, unreadable_font, incomplete;
  for (const std::uint16_t index : analysis.ocr_pages) ocr.push_back(index + 1u);
  for (const ReadPage& page : pages) {
    const std::uint64_t number = page.info.index + 1u;
    if (!page.has_visible_char) without_text.push_back(number);
    if (page.damage.unreadable_font) unreadable_font.push_back(number);
    if (page.damage.incomplete_content) incomplete.push_back(number);
  }
  std::vector<std::string> warnings;
  add_pages_warning(warnings, ocr_pages_prefix, ocr,
                    "La lecture d'une image peut manquer ou mal lire une donnée : relisez chaque "
                    "page et tracez un cadre sur ce qui manque. Sur ces pages, le masquage "
                    "noircit l'image et ne peut pas être annulé.");
  add_pages_warning(warnings, pages_without_text_prefix, without_text,
                    "Aucun texte n'y a été reconnu : tracez des zones à la main si besoin.");
  add_pages_warning(warnings, unreadable_font_prefix, unreadable_font,
                    "Leur texte a été lu d'après les largeurs et la table des caractères de la "
                    "police, comme le font les autres lecteurs de PDF, mais il peut s'afficher "
                    "mal : relisez ces pages avant d'exporter.");
  add_pages_warning(warnings, incomplete_content_prefix, incomplete,
                    "Une partie de leur contenu est endommagée et n'a pas pu être lue : ce qui s'y "
                    "trouve n'a pas été analysé. Relisez ces pages vous-même avant d'exporter.");
  return warnings;
}

// A picture is one page: its notes speak of the image, and reading it by OCR goes
// without saying.
void as_image_analysis(document::Analysis& analysis) {
  analysis.format = std::string(document::image_analysis_format);
  std::vector<std::string> warnings;
  for (std::string& warning : analysis.warnings) {
    if (warning.starts_with(ocr_pages_prefix)) continue;
    for (std::size_t at = warning.find(pages_without_text_prefix); at != std::string::npos;
         at = warning.find(pages_without_text_prefix, at + image_without_text_prefix.size())) {
      warning.replace(at, pages_without_text_prefix.size(), image_without_text_prefix);
    }
    warnings.push_back(std::move(warning));
  }
  analysis.warnings = std::move(warnings);
  if (analysis.ocr_pages.empty()) analysis.warnings.emplace_back(no_text_in_image);
}

}  // namespace

std::string format_page_list(std::span<const std::uint64_t> pages) {
  std::string list;
  for (const std::uint64_t page : pages) {
    if (!list.empty()) list += ", ";
    list += std::to_string(page);
  }
  return list;
}

Result<document::Analysis> analyse_pdf(PdfEngine& engine, std::string_view bytes,
                                       const detect::TermsList& terms) {
  // The caller's bytes outlive the analysis: the engine need not hold a copy of them.
  const Result<PdfDocument> document = open_pdf_held(engine, bytes, OpenedBytes::in_place);
  if (!document) return fail(document.error());
  Result<ReadPages> read = read_pages(engine, bytes, *document, doctypes::automatic_choices(terms));
  if (!read) return fail(std::move(read).error());
  FixedRulesFound found = read->fixed_rules->finish();
  doctypes::ClassificationResult classified = doctypes::classify_counted(found.choices, terms);

  document::Analysis analysis;
  for (ReadPage& page : read->pages) {
    analysis.pages.push_back(page.info);
    if (page.info.ocr) analysis.ocr_pages.push_back(page.info.index);
  }
  std::vector<std::string> search_warnings;
  analysis.detections =
      detections_of(*read, std::move(found), classified.effective_terms, search_warnings);
  analysis.warnings = page_warnings(analysis, read->pages);
  for (std::string& warning : search_warnings) analysis.warnings.push_back(std::move(warning));
  for (std::string& warning : read->warnings) analysis.warnings.push_back(std::move(warning));
  analysis.format = std::string(document::pdf_analysis_format);
  analysis.classification = std::move(classified.classification);
  return analysis;
}

Result<document::Analysis> analyse_picture(PdfEngine& engine, std::string_view bytes,
                                           const detect::TermsList& terms) {
  Result<document::Analysis> analysis = analyse_pdf(engine, bytes, terms);
  if (analysis) as_image_analysis(*analysis);
  return analysis;
}

}  // namespace zephane::pdf
