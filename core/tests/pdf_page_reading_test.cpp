#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory_resource>
#include <string>
#include <thread>
#include <vector>

#include "hostile_pdfs.h"
#include "pdf/ocr/recognition_pool.h"
#include "pdf/reading/ordered_jobs.h"
#include "pdf/reading/page_reading.h"
#include "pdf/reading/pattern_warm_up.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "zephane/detect/detect.h"
#include "zephane/document/analysis_json.h"
#include "zephane/export/make_output.h"
#include "zephane/intake/analysis_preparation.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {
namespace {

using testing::module_folder_beside_program;
using testing::PdfFile;

enum class Kind { text, bare, scan, blank, endless, missing };

// A document with a page of each kind given, in order; missing pages, last, are counted by
// the page tree and not in it, so they cannot be described. The text pages
// each show their own number and one of three people of one surname, which a bare page
// names alone: the first person found in the document claims it.
std::string document_of(const std::vector<Kind>& kinds) {
  PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const int picture = file.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8",
      "\x80");
  const int forms = testing::add_forms_drawing_each_other(file);
  const char* const people[] = {"Monsieur Paul", "Madame Claire", "Madame Anne"};
  std::string kids;
  std::size_t listed = 0;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    std::string content;
    switch (kinds[k]) {
      case Kind::text:
        content = "BT /F1 11 Tf 14 TL 72 700 Td (Page " + n + " : " + people[k % 3] +
                  " Morvand) Tj T* " + "(T\351l. : 04 78 62 " + std::to_string(10 + k % 90) +
                  " 90) Tj ET";
        break;
      case Kind::bare:
        content = "BT /F1 11 Tf 72 700 Td (Dossier suivi par Morvand.) Tj ET";
        break;
      case Kind::scan:
        content = "q 500 0 0 700 50 50 cm /Im Do Q";
        break;
      case Kind::blank:
        break;
      case Kind::endless:
        content = "/X Do";
        break;
      case Kind::missing:
        continue;
    }
    const int stream = file.add_stream("", content);
    const int page = file.add("<< /Type /Page /Parent " + std::to_string(pages) +
                              " 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                              std::to_string(font) + " 0 R >> /XObject << /Im " +
                              std::to_string(picture) + " 0 R /X " + std::to_string(forms) +
                              " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
    ++listed;
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kinds.size()) + " >>");
  return file.bytes(catalog);
}

// The document with its cross-reference entry of object `number` pointing at object 1:
// the reader rebuilds the table when it first loads that object, not on opening.
std::string misplaced(std::string pdf, int number) {
  const std::size_t table = pdf.find("\nxref\n") + 1;
  const std::size_t entries = pdf.find('\n', pdf.find('\n', table) + 1) + 1;
  pdf.replace(entries + 20 * static_cast<std::size_t>(number), 10, "0000000009");
  return pdf;
}

std::vector<Kind> pages_of(std::size_t count, Kind kind = Kind::text) {
  return std::vector<Kind>(count, kind);
}

std::vector<Kind> with(std::vector<Kind> kinds, std::size_t at, Kind kind) {
  kinds.at(at) = kind;
  return kinds;
}

std::vector<Kind> missing_from(std::vector<Kind> kinds, std::size_t first) {
  for (std::size_t k = first; k < kinds.size(); ++k) kinds[k] = Kind::missing;
  return kinds;
}

// A kept page's text, counts and rectangles over all its characters, as text to compare.
std::string described(const KeptPage& page) {
  std::string out(page.text());
  out += " " + std::to_string(page.char_count()) + (page.has_visible_char() ? " visible" : "");
  char line[160];
  for (const SpanRect& span :
       page.places().span_rects(0, std::numeric_limits<std::size_t>::max())) {
    std::snprintf(line, sizeof line, " [%g %g %g %g] %zu", span.box[0], span.box[1], span.box[2],
                  span.box[3], span.first);
    out += line;
  }
  return out + "\n";
}

// Everything a reading gives, as text to compare.
std::string described(std::size_t k, const PageReading& page) {
  std::string out = "page " + std::to_string(k) + ": ";
  if (!page.info) return out + "info error " + page.info.error() + "\n";
  const PdfPageInfo& i = *page.info;
  char line[160];
  std::snprintf(line, sizeof line, "%g x %g, rotation %d, objects %u %u %u %u %u, %u %u; ", i.width,
                i.height, i.rotation, i.text_objects, i.path_objects, i.image_objects,
                i.shading_objects, i.form_objects, i.annotations, i.widgets);
  out += line;
  if (!page.kept) return out + "text error " + page.kept.error() + "\n";
  if (!*page.kept) return out + "to recognise\n";
  return out + "kept\n" + described(page.packed);
}

// An engine whose endless pages stop soon, yet late enough that an ordinary page read
// under a sanitizer on a busy machine never does.
PdfEngine hurried_engine() {
  Result<PdfEngine> engine =
      PdfEngine::load(module_folder_beside_program() / engine_module_file_name);
  if (!engine) {
    ADD_FAILURE() << engine.error();
    std::abort();
  }
  engine->set_time_limit(std::chrono::milliseconds(2000));
  return std::move(*engine);
}

struct Reading {
  bool stood = true;  // read_side_by_side's answer
  std::string pages;
  std::string last;  // the first line of the last page's
};

// The readings taken, up to the first page that cannot be loaded, as the analysis takes
// them; with no threads, one by one.
Reading read(PdfEngine& engine, const std::string& pdf, std::size_t threads) {
  const Result<PdfDocument> document = open_pdf_bytes(engine, pdf);
  EXPECT_TRUE(document) << document.error();
  if (!document) return {};
  const std::size_t count = *document->page_count();
  Reading reading;
  const PageTaker take = [&](std::size_t k, PageReading& page) {
    const std::string description = described(k, page);
    reading.pages += description;
    reading.last = description.substr(0, description.find('\n'));
    return page.info && page.kept;
  };
  if (threads == 0) {
    read_one_by_one(*document, 0, count, take);
  } else {
    reading.stood = read_side_by_side(engine, pdf, *document, count, threads, take);
  }
  return reading;
}

TEST(PageReading, SideBySideTakesWhatOneByOneReadingTakes) {
  const std::vector<Kind> forty = pages_of(40);
  struct Case {
    const char* name;
    std::string pdf;
    std::string last;  // the start of the last reading taken
  };
  const Case cases[] = {
      {"text, a scan and a blank page",
       document_of(with(with(forty, 7, Kind::scan), 31, Kind::blank)), "page 39: 595 x 842"},
      {"a scan, then an endless page",
       document_of(with(with(forty, 5, Kind::scan), 22, Kind::endless)), "page 22: 595 x 842"},
      {"an endless first page", document_of(with(forty, 0, Kind::endless)), "page 0: 595 x 842"},
      {"pages counted and missing", document_of(missing_from(with(forty, 3, Kind::scan), 30)),
       "page 30: info error"},
      {"fewer pages than threads", document_of(pages_of(2)), "page 1: 595 x 842"},
  };
  PdfEngine engine = hurried_engine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading one_by_one = read(engine, c.pdf, 0);
    EXPECT_TRUE(one_by_one.last.starts_with(c.last)) << one_by_one.last;
    for (const std::size_t threads : {2, 3, 5}) {
      SCOPED_TRACE(threads);
      const Reading side_by_side = read(engine, c.pdf, threads);
      EXPECT_TRUE(side_by_side.stood);
      EXPECT_EQ(side_by_side.pages, one_by_one.pages);
    }
  }
}

TEST(PageReading, ADocumentRepairedWhileReadIsLeftToOneByOneReading) {
  // Object 24 is the content of page 5: only reading that page loads it.
  const std::string pdf = misplaced(document_of(pages_of(40)), 24);
  PdfEngine engine = hurried_engine();
  const Reading one_by_one = read(engine, pdf, 0);
  EXPECT_TRUE(one_by_one.last.starts_with("page 39: 595 x 842")) << one_by_one.last;
  EXPECT_FALSE(read(engine, pdf, 3).stood);

  // Repaired on opening, it reads side by side.
  std::string broken = pdf;
  broken.replace(broken.rfind("startxref\n") + 10, 1, "9");
  EXPECT_TRUE(read(engine, broken, 3).stood);
  EXPECT_EQ(read(engine, broken, 3).pages, read(engine, broken, 0).pages);
}

// The calling thread held to the first processor it may use while alive.
class OneProcessor {
 public:
  OneProcessor() {
    EXPECT_EQ(sched_getaffinity(0, sizeof before_, &before_), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  }
  ~OneProcessor() { EXPECT_EQ(sched_setaffinity(0, sizeof before_, &before_), 0); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t before_;
};

// Both pools follow the processors the process may use, not the machine's.
TEST(PageReading, OneProcessorGivesEachPoolOneThread) {
  {
    const OneProcessor one;
    EXPECT_EQ(reading_threads(1000), 1u);
    EXPECT_EQ(recognition_threads(10), 1u);
    EXPECT_EQ(search_threads(1000), 0u);
  }
  EXPECT_EQ(reading_threads(7), 1u);
  EXPECT_EQ(search_threads(3), 0u);
}

// Each test runs in a process of its own: here the patterns are compiled while searched.
TEST(PatternWarmUp, SearchesRacingItFindWhatTheyFindOnceItIsOver) {
  const std::string text =
      "Maître Hélène DURAND, née le 3 mars 1971 à Lyon, demeurant 12 rue des Lilas 69003 "
      "Lyon, tél. 04 78 62 10 90, courriel helene.durand@exemple.fr, IBAN FR76 3000 6000 "
      "0112 3456 7890 189.";
  std::vector<detect::Finding> racing;
  {
    const PatternWarmUp warm_up;
    racing = detect::detect(text, {});
  }
  EXPECT_EQ(racing, detect::detect(text, {}));
  EXPECT_GE(racing.size(), 5u);
}

TEST(AnalysePdf, ManyPagesReadSideBySideKeepThePageOrder) {
  const std::string pdf = document_of(missing_from(pages_of(40), 33));
  const Result<document::Analysis> analysis = intake::analyse_document(
      testing::shared_engine(), {pdf, "pdf", document::PdfInput{}, false}, {});
  ASSERT_TRUE(analysis) << analysis.error();
  ASSERT_EQ(analysis->pages.size(), 33u);
  for (std::size_t k = 0; k < 33; ++k) EXPECT_EQ(analysis->pages[k].index, k);
  EXPECT_EQ(analysis->warnings.back(),
            "Page 34 impossible à charger (page illisible) : les pages 34 à 40 n'ont pas été "
            "analysées.");
  // Each page's telephone number, found on its page.
  std::vector<std::string> numbers;
  for (const document::Detection& d : analysis->detections) {
    if (d.category == detect::Category::telephone) {
      numbers.push_back(std::to_string(d.page) + " " + d.text);
    }
  }
  ASSERT_EQ(numbers.size(), 33u);
  for (std::size_t k = 0; k < 33; ++k) {
    EXPECT_EQ(numbers[k], std::to_string(k) + " 04 78 62 " + std::to_string(10 + k) + " 90");
  }
}

std::string analysis_of(const std::string& pdf) {
  const Result<document::Analysis> analysis = intake::analyse_document(
      testing::shared_engine(), {pdf, "pdf", document::PdfInput{}, false}, {});
  return analysis ? document::analysis_json(*analysis) : "error " + analysis.error();
}

// Each test runs in a process of its own: here the program's start-up preparation runs
// while a first document is analysed, its type and profession chosen automatically.
TEST(AnalysisPreparation, AnAnalysisRacingItGivesWhatItGivesAfterIt) {
  const std::string pdf = document_of(pages_of(3));
  const detect::TermsList automatic = {std::string("doctype") + detect::term_separator + "auto",
                                       std::string("profil") + detect::term_separator + "auto"};
  const auto analysed = [&] {
    const Result<document::Analysis> analysis = intake::analyse_document(
        testing::shared_engine(), {pdf, "pdf", document::PdfInput{}, false}, automatic);
    return analysis ? document::analysis_json(*analysis) : "error " + analysis.error();
  };
  std::string racing;
  {
    const std::jthread preparation(intake::prepare_analysis);
    racing = analysed();
  }
  EXPECT_EQ(racing, analysed());
  EXPECT_NE(racing.find("\"category\":\"telephone\""), std::string::npos) << racing;
}

// The pages are searched while later ones are read, side by side, and the scans once
// read by OCR: what the analysis gives is what it gives on a single processor, where every
// page is read and searched one after another.
TEST(AnalysePdf, PagesSearchedSideBySideGiveWhatOneProcessorGives) {
  const std::vector<Kind> forty = with(with(pages_of(40), 0, Kind::bare), 39, Kind::bare);
  struct Case {
    const char* name;
    std::string pdf;
  };
  const Case cases[] = {
      {"text pages", document_of(forty)},
      {"scans among them", document_of(with(with(forty, 9, Kind::scan), 20, Kind::scan))},
      {"a scan first, pages missing",
       document_of(missing_from(with(with(forty, 0, Kind::scan), 20, Kind::bare), 33))},
      // Its pages are taken side by side, then dropped and read again one by one.
      {"repaired while read", misplaced(document_of(forty), 24)},
      {"too few pages for threads", document_of({Kind::bare, Kind::text, Kind::bare})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string side_by_side = analysis_of(c.pdf);
    std::string one_by_one;
    {
      const OneProcessor one;
      one_by_one = analysis_of(c.pdf);
    }
    EXPECT_EQ(side_by_side, one_by_one);
    // The surname alone is found from the other pages.
    EXPECT_NE(side_by_side.find("\"text\":\"Morvand\""), std::string::npos);
  }
}

// The copy of every detection but those of the first and last pages: its bytes, and what
// the writing did and the verification found.
struct Exported {
  std::string bytes;
  std::string said;
};

Exported export_of(const std::string& pdf, document::ExportMode mode) {
  const document::OpenedInput input{pdf, "pdf", document::PdfInput{}, false};
  const Result<document::Analysis> analysis =
      intake::analyse_document(testing::shared_engine(), input, {});
  if (!analysis) return {"", "analysis error " + analysis.error()};
  exporting::DetectionIds ids;
  for (const document::Detection& d : analysis->detections) {
    if (d.page != 0 && d.page != analysis->pages.size() - 1) ids.insert(d.id);
  }
  exporting::PseudonymState labels;
  const Result<exporting::ExportOutcome> out = exporting::make_output(
      testing::shared_engine(), input, analysis->detections, {}, ids, mode, labels);
  if (!out) return {"", "export error " + out.error()};
  const document::ExportReport& report = out->report;
  std::string said = std::to_string(report.zones) + " zones, " +
                     std::to_string(report.text_objects_rewritten) + " text objects, " +
                     std::to_string(report.images_modified) + " images\n";
  for (const std::string& warning : report.warnings) said += warning + "\n";
  said += std::to_string(out->verification.checked_values) + " values\n";
  for (const std::string& problem : out->verification.problems) said += problem + "\n";
  return {out->bytes, said};
}

// The copy's pages are read ahead for the writing, their labels placed there, and read
// again for the verification: in either mode, the copy and all that is said of it are what
// a single processor gives, one page after another.
TEST(ExportPdf, PagesReadAheadGiveWhatOneProcessorGives) {
  const std::vector<Kind> forty = pages_of(40);
  struct Case {
    const char* name;
    std::string pdf;
    const char* said;        // the start of what is said
    std::size_t pages = 40;  // that the copy holds, the first and last untreated
  };
  const Case cases[] = {
      // Two zones on each of the 38 pages treated: the name and the telephone.
      {"text pages", document_of(forty), "76 zones, 38 text objects"},
      {"a scan among them", document_of(with(forty, 9, Kind::scan)), "74 zones, 37 text objects"},
      // The readings ahead are dropped from the repaired page on, and the pages masked
      // before the repair masked again.
      {"repaired while read", misplaced(document_of(forty), 24), "76 zones, 38 text objects"},
      // The pages the file holds, as the analysis read them.
      {"pages missing", document_of(missing_from(forty, 33)),
       "62 zones, 31 text objects, 0 images\nPage 34 impossible à charger (page illisible) : "
       "les pages 34 à 40 ne sont pas dans le fichier produit.\n",
       33},
  };
  for (const Case& c : cases) {
    for (const document::ExportMode mode :
         {document::ExportMode::masquer, document::ExportMode::pseudonymiser}) {
      SCOPED_TRACE(std::string(c.name) +
                   (mode == document::ExportMode::masquer ? ", masked" : ", labelled"));
      const Exported ahead = export_of(c.pdf, mode);
      Exported one_by_one;
      {
        const OneProcessor one;
        one_by_one = export_of(c.pdf, mode);
      }
      EXPECT_EQ(ahead.said, one_by_one.said);
      EXPECT_TRUE(ahead.bytes == one_by_one.bytes);
      EXPECT_TRUE(ahead.said.starts_with(c.said)) << ahead.said;
      EXPECT_EQ(ahead.said.find("encore"), std::string::npos) << ahead.said;
      if (ahead.bytes.empty()) continue;
      // Read back independently: no telephone number of a page treated is left.
      std::vector<std::string> numbers;
      for (std::size_t k = 1; k + 1 < c.pages; ++k) {
        numbers.push_back("04 78 62 " + std::to_string(10 + k) + " 90");
      }
      testing::expect_nothing_left(ahead.bytes, numbers);
    }
  }
}

}  // namespace
}  // namespace zephane::pdf
