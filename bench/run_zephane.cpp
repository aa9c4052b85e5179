// One task of Zephane on one file, run as a process of its own so that a benchmark times
// and measures it exactly as it does a reference tool:
//
//   run_zephane extract FILE   the engine's characters of every page of a PDF
//   run_zephane analyse FILE   the analysis of any input, as the program opens it
//   run_zephane export FILE    the analysis, then the masked export of every detection with
//                              its verification, the masking writer alone, and the text
//                              extraction, each measured inside the process
//   run_zephane ouvrir FILE    `ouvrir_document` through the program's dispatcher once what
//                              the program prepares while its window starts is ready, the
//                              answer written out as a transport writes it
//   run_zephane lignes FILE    `ouvrir_document`, then `cellules_onglet` of the first sheet's
//                              second page of rows (1,001 to 2,000), as "Suivantes ›" asks it
//
// The arguments after the file are the terms list of the analysis (none: the empty list),
// each as the interface writes it ("profil", U+001F, "auto").
//
// Writes "name value" lines on standard output: seconds of wall and CPU time of each
// measured step, and counts. Exits with 1 and a message on standard error on failure.

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_program.h"
#include "bench_runs.h"
#include "zephane/detect/terms.h"
#include "zephane/doctypes/classification.h"
#include "zephane/export/make_output.h"
#include "zephane/intake/analysis_preparation.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/masking_writer.h"
#include "zephane/pdf/text_layer.h"

namespace {

namespace bench = zephane::bench;
namespace pdf = zephane::pdf;
using zephane::Result;

int failed(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

void report(std::string_view name, double value) {
  std::printf("%.*s %.6f\n", static_cast<int>(name.size()), name.data(), value);
}

void report_cost(std::string_view step, const bench::Cost& cost) {
  report(std::string(step) + "_wall", cost.wall);
  report(std::string(step) + "_cpu", cost.cpu);
}

// The characters of every page, read with the engine opened already.
Result<std::size_t> extracted_chars(pdf::PdfEngine& engine, std::string_view bytes) {
  Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(engine, bytes);
  if (!document) return std::unexpected(document.error());
  const Result<std::size_t> pages = document->page_count();
  if (!pages) return std::unexpected(pages.error());
  std::size_t chars = 0;
  for (std::size_t page = 0; page < *pages; ++page) {
    const Result<std::vector<pdf::PageChar>> read = pdf::page_chars(*document, page);
    if (!read) return std::unexpected(read.error());
    chars += read->size();
  }
  return chars;
}

int export_every_detection(pdf::PdfEngine& engine, const zephane::document::OpenedInput& input,
                           const zephane::document::Analysis& analysis,
                           const zephane::detect::TermsList& terms) {
  zephane::exporting::DetectionIds ids;
  for (const zephane::document::Detection& detection : analysis.detections) {
    ids.insert(detection.id);
  }
  Result<zephane::exporting::ExportOutcome> outcome;
  zephane::exporting::PseudonymState labels;
  report_cost("export", bench::measure_step([&] {
                outcome = zephane::exporting::make_output(
                    engine, input, analysis.detections,
                    zephane::doctypes::classified_terms(terms, analysis.classification), ids,
                    zephane::document::ExportMode::masquer, labels);
              }));
  if (!outcome) return failed(outcome.error());
  report("values", static_cast<double>(outcome->verification.checked_values));
  report("problems", static_cast<double>(outcome->verification.problems.size()));

  Result<pdf::MaskedPdf> masked;
  report_cost("writer", bench::measure_step([&] {
                masked = pdf::write_masked_pdf(engine, input.bytes, outcome->plan.redactions,
                                               zephane::document::ExportMode::masquer);
              }));
  if (!masked) return failed(masked.error());

  Result<std::size_t> chars;
  report_cost("extraction",
              bench::measure_step([&] { chars = extracted_chars(engine, input.bytes); }));
  if (!chars) return failed(chars.error());
  return 0;
}

// The first document of a program started a moment ago: from the call to the answer.
int open_through_program(const std::string& file, const zephane::detect::TermsList& terms) {
  report_cost("preparation",
              bench::measure_step([] { std::jthread(zephane::intake::prepare_analysis).join(); }));
  bench::Program program;
  zephane::app::Reply reply;
  report_cost("open", bench::measure_step([&] {
                reply = program.call("ouvrir_document", {{"path", file}, {"termes", terms}});
              }));
  if (!reply.ok) return failed(reply.text);
  std::FILE* out = std::fopen("/dev/null", "w");
  if (out == nullptr) return failed("/dev/null");
  std::fwrite(reply.text.data(), 1, reply.text.size(), out);
  std::fclose(out);
  report("answer_bytes", static_cast<double>(reply.text.size()));
  return 0;
}

// The page of rows after the first of a workbook or a delimited file opened by the program.
int next_rows_through_program(const std::string& file, const zephane::detect::TermsList& terms) {
  std::jthread(zephane::intake::prepare_analysis).join();
  bench::Program program;
  const zephane::app::Reply opened =
      program.call("ouvrir_document", {{"path", file}, {"termes", terms}});
  if (!opened.ok) return failed(opened.text);
  zephane::app::Reply reply;
  report_cost(
      "rows", bench::measure_step([&] {
        reply = program.call("cellules_onglet", {{"onglet", 0}, {"debut", 1001}, {"fin", 2000}});
      }));
  if (!reply.ok) return failed(reply.text);
  report("rows_bytes", static_cast<double>(reply.text.size()));
  return 0;
}

int run(std::string_view task, const std::string& file, const zephane::detect::TermsList& terms) {
  if (task == "ouvrir") return open_through_program(file, terms);
  if (task == "lignes") return next_rows_through_program(file, terms);
  Result<pdf::PdfEngine> engine = bench::engine_beside_program();
  if (!engine) return failed(engine.error());
  if (task == "extract") {
    const Result<std::string> bytes = zephane::intake::read_input_file(file);
    if (!bytes) return failed(bytes.error());
    const Result<std::size_t> chars = extracted_chars(*engine, *bytes);
    if (!chars) return failed(chars.error());
    report("chars", static_cast<double>(*chars));
    return 0;
  }
  const Result<zephane::document::OpenedInput> input = zephane::intake::open_input(*engine, file);
  if (!input) return failed(input.error());
  Result<zephane::document::Analysis> analysis;
  report_cost("analysis", bench::measure_step([&] {
                analysis = zephane::intake::analyse_document(*engine, *input, terms);
              }));
  if (!analysis) return failed(analysis.error());
  report("detections", static_cast<double>(analysis->detections.size()));
  if (task == "analyse") return 0;
  if (task == "export") return export_every_detection(*engine, *input, *analysis, terms);
  return failed("tâche inconnue : " + std::string(task));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return failed("usage : run_zephane extract|analyse|export|ouvrir|lignes FICHIER [TERME…]");
  return run(argv[1], argv[2], zephane::detect::TermsList(argv + 3, argv + argc));
}
