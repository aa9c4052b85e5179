#pragma once

// The PDF engine: the loaded engine module (libzephane-pdf.so) with the OCR
// cache of the running program, and the documents it opens.
//
// Nothing here is thread-safe: every call on an engine and on its documents
// is made by the holder of the engine lock (acquire_engine). A document must
// be released before its engine.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zephane/pdf/ocr_cache.h"
#include "zephane/pdf/pixels.h"
#include "zephane/result.h"

namespace zephane::pdf {

struct EngineAccess;

// What a page is: geometry in PDF points on the displayed page (crop box and
// rotation applied, origin at the bottom left) and what its content draws.
struct PdfPageInfo {
  float width = 0;
  float height = 0;
  int rotation = 0;  // /Rotate: 0, 90, 180 or 270
  // PDF user space to the displayed page, as (a, b, c, d, e, f).
  std::array<float, 6> user_to_page{};
  // Objects drawn directly by the page's content (not inside forms).
  std::uint32_t text_objects = 0;  // BT ... ET blocks
  std::uint32_t path_objects = 0;  // painted paths
  std::uint32_t image_objects = 0;
  std::uint32_t shading_objects = 0;
  std::uint32_t form_objects = 0;
  std::uint32_t annotations = 0;  // other than form widgets
  std::uint32_t widgets = 0;
};

// A size in PDF points.
struct PointSize {
  float width = 0;
  float height = 0;
};

class PdfDocument;

class PdfEngine {
 public:
  // Loads the module file, checks its interface and binds every function,
  // then creates the engine. The error is a diagnostic for the load-failure
  // detail ("fonction absente : zpe_render_page", for example).
  static Result<PdfEngine> load(const std::filesystem::path& module_file);

  PdfEngine(PdfEngine&&) noexcept;
  PdfEngine& operator=(PdfEngine&&) noexcept;
  ~PdfEngine();

  OcrCache& ocr_cache() const;

  // The bytes of a new PDF of one page of `page` size that shows the picture
  // from its bottom-left corner at `picture_size`, saved whole as PDF 1.7.
  // Error: the engine's description of the failure.
  Result<std::string> image_document(const RgbImage& picture, PointSize page,
                                     PointSize picture_size);

  // The time allowed to each run of page content (extraction, rendering);
  // past it the operation fails instead of hanging on a hostile file.
  void set_time_limit(std::chrono::milliseconds limit);

 private:
  friend struct EngineAccess;
  struct Impl;
  explicit PdfEngine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// An open PDF (see open_pdf_bytes). Errors of its operations are French
// descriptions of the failure, for the caller to prefix with its step.
class PdfDocument {
 public:
  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  Result<std::size_t> page_count() const;
  Result<PdfPageInfo> page_info(std::size_t page) const;
  // The displayed page scaled to exactly width × height pixels over white,
  // annotations and form widgets drawn.
  Result<RgbaImage> render(std::size_t page, std::uint32_t width, std::uint32_t height) const;

 private:
  friend struct EngineAccess;
  struct Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zephane::pdf
