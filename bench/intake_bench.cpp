// Document intake against reference tools on the same input in the same run: the whole
// analysis of a 100-page text PDF against `pdftotext`, and the OCR of one scanned A4
// page against the `tesseract` command on the very picture that page OCR recognises.
// Counters: our time, and its ratio to the tool's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_documents.h"
#include "pdf/ocr/ocr_layout.h"
#include "zephane/image/image_codec.h"
#include "zephane/pdf/page_ocr.h"
#include "zephane/pdf/pdf_analysis.h"
#include "zephane/pdf/text_layer.h"

namespace {

using zephane::bench::Clock;
using zephane::bench::run_tool;
using zephane::bench::seconds_since;
namespace pdf = zephane::pdf;

std::filesystem::path temporary(const std::string& name, const std::string& bytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

void AnalysisAgainstPdftotext(benchmark::State& state) {
  const std::string bytes = zephane::bench::hundred_page_pdf();
  const std::filesystem::path file = temporary("zephane-bench-analysis.pdf", bytes);
  zephane::Result<pdf::PdfEngine> engine = zephane::bench::engine_beside_program();
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }
  double ours = 0, pdftotext = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    zephane::Result<document::Analysis> analysis = pdf::analyse_pdf(*engine, bytes, {});
    if (!analysis) {
      state.SkipWithError(analysis.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(analysis->detections.size());
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    ours += elapsed;
    pdftotext += run_tool("pdftotext '" + file.string() + "' /dev/null");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_document"] = ours / n * 1000;
  state.counters["ratio_to_pdftotext"] = ours / pdftotext;
  std::filesystem::remove(file);
}

// The first page of the text document drawn as a picture at 150 pixels per inch over an
// A4 page: what a scanner gives.
std::string scanned_a4_page(pdf::PdfEngine& engine) {
  const std::string text = zephane::bench::hundred_page_pdf();
  zephane::Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(engine, text);
  if (!document) std::abort();
  const zephane::Result<image::RgbaImage> scan = document->render(0, 1240, 1754);
  if (!scan) std::abort();
  const image::RgbImage rgb = image::without_alpha(*scan);
  zephane::pdf::testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int page = file.reserve();
  const int image = file.add_stream(
      "/Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8",
      std::string(rgb.pixels.begin(), rgb.pixels.end()));
  const int contents = file.add_stream("", "q 595 0 0 842 0 0 cm /Im0 Do Q");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  file.set(page, "<< /Type /Page /Parent " + std::to_string(pages) +
                     " 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 " +
                     std::to_string(image) + " 0 R >> >> /Contents " + std::to_string(contents) +
                     " 0 R >>");
  return file.bytes(catalog);
}

void OcrPerA4PageAgainstTesseract(benchmark::State& state) {
  zephane::Result<pdf::PdfEngine> engine = zephane::bench::engine_beside_program();
  if (!engine) {
    state.SkipWithError(engine.error().c_str());
    return;
  }
  const std::string scan = scanned_a4_page(*engine);
  zephane::Result<pdf::PdfDocument> document = pdf::open_pdf_bytes(*engine, scan);
  if (!document) std::abort();

  // The tool reads the same picture page OCR hands to the recogniser.
  const std::optional<pdf::RenderSize> size = pdf::ocr_render_size(595, 842);
  const zephane::Result<image::RgbaImage> render = document->render(
      0, static_cast<std::uint32_t>(size->width), static_cast<std::uint32_t>(size->height));
  if (!render) std::abort();
  const std::filesystem::path png = temporary(
      "zephane-bench-ocr.png", image::encode_png(image::without_alpha(*render)).value_or(""));

  const std::uint64_t hash = pdf::document_hash(scan);
  std::uint64_t run = 0;
  double ours = 0, tesseract = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // Another key each time, so the cache never answers.
    zephane::Result<std::vector<pdf::PageChar>> chars =
        pdf::ocr_page(*engine, hash + run++, *document, 0);
    if (!chars) {
      state.SkipWithError(chars.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(chars->size());
    const double elapsed = seconds_since(start);
    state.SetIterationTime(elapsed);
    ours += elapsed;
    tesseract += run_tool("tesseract '" + png.string() + "' stdout -l fra >/dev/null 2>&1");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_per_page"] = ours / n * 1000;
  state.counters["ratio_to_tesseract"] = ours / tesseract;
  std::filesystem::remove(png);
}

BENCHMARK(AnalysisAgainstPdftotext)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OcrPerA4PageAgainstTesseract)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
