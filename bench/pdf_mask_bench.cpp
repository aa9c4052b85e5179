// Masking ten values on each page of the 100-page benchmark PDF, against the engine's
// own text extraction of the same file in the same run. Counters: the masking time per
// document and per page, and its ratio to the extraction's.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_documents.h"
#include "zephane/pdf/masking_writer.h"
#include "zephane/pdf/text_layer.h"

namespace {

using zephane::bench::Clock;
using zephane::bench::hundred_pages;
using zephane::bench::seconds_since;
using zephane::document::Redaction;

// Times write_masked_pdf and plain text extraction alternately on the same in-memory PDF and
// engine, so their ratio compares runs made under the same conditions. The redactions are located
// once, before the loop, so that search is in neither figure. Each iteration reports only the
// masking time to the library, while both times accumulate in local sums that become the counters.
constexpr std::size_t values_per_page = 10;

// The name on the first ten lines of every page.
std::vector<Redaction> ten_names_a_page(const zephane::pdf::PdfDocument& document) {
  const std::string name = "Jean-Pierre Dupont";
  std::vector<Redaction> redactions;
  for (std::size_t page = 0; page < hundred_pages; ++page) {
    const zephane::pdf::PageText text =
        zephane::pdf::page_text_with_offsets(*zephane::pdf::page_chars(document, page));
    std::size_t at = 0;
    // Each search resumes just past the previous match, so the ten redactions cover ten distinct
    // occurrences.
    for (std::size_t k = 0; k < values_per_page; ++k, at += name.size()) {
      at = text.text.find(name, at);
      Redaction redaction;
      redaction.page = static_cast<std::uint16_t>(page);
      // Turns text offsets into character indices: offsets[i] is where character i starts and
      // offsets[i + 1] where it ends. With one offset per character and the 18-byte name at offset
      // 0, this gives char_start 0 and char_end 18, the end being exclusive.
      for (std::size_t i = 0; i + 1 < text.offsets.size(); ++i) {
        if (text.offsets[i] == at) redaction.char_start = i;
        if (text.offsets[i + 1] == at + name.size()) redaction.char_end = i + 1;
      }
      redactions.push_back(redaction);
    }
  }
  return redactions;
}

void MaskAgainstExtraction(benchmark::State& state) {
  const std::string pdf = zephane::bench::hundred_page_pdf();
  zephane::Result<zephane::pdf::PdfEngine> engine = zephane::bench::engine_beside_program();
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }
  const std::vector<Redaction> redactions =
      ten_names_a_page(*zephane::pdf::open_pdf_bytes(*engine, pdf));

  double masking = 0, extraction = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    zephane::Result<zephane::pdf::MaskedPdf> out = zephane::pdf::write_masked_pdf(
        *engine, pdf, redactions, zephane::document::ExportMode::pseudonymiser);
    // Ten values on 100 pages must give 1000 zones; with another count the time would cover
    // different work, so the run stops.
    if (!out || out->report.zones != redactions.size()) {
      state.SkipWithError(out ? "zones missing" : out.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(out->bytes.data());
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    masking += elapsed;

    // Starts again from the raw bytes, as masking does, so opening the document counts here too.
    const Clock::time_point read_start = Clock::now();
    zephane::Result<zephane::pdf::PdfDocument> document =
        zephane::pdf::open_pdf_bytes(*engine, pdf);
    std::size_t chars = 0;
    for (std::size_t page = 0; page < hundred_pages; ++page) {
      chars += zephane::pdf::page_chars(*document, page)->size();
    }
    benchmark::DoNotOptimize(chars);
    extraction += seconds_since(read_start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_document"] = masking / n * 1000;
  state.counters["ms_per_page"] = masking / n * 1000 / hundred_pages;
  state.counters["ratio_to_extraction"] = masking / extraction;
}

BENCHMARK(MaskAgainstExtraction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
