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
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/image/pixels.h"
#include "zephane/pdf/ocr_cache.h"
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

// A glyph to drop, as the page's characters give it: its number, the code
// point of its first character and that character's origin. The engine drops
// the glyph of that number when it shows that character there, else the
// glyph nearest in number that does; never another.
struct GlyphRef {
  std::uint32_t glyph = 0;
  char32_t code_point = 0;
  std::array<float, 2> origin{};
};

// What PdfDocument::edit_page does to a page. Boxes and the overlay are in
// points on the displayed page, origin at the bottom left.
struct PageEdit {
  std::vector<GlyphRef> glyphs{};  // strictly ascending glyph numbers
  // Every pixel of every image drawn under one of these (on the page, in
  // forms, inline) becomes black.
  std::vector<std::array<float, 4>> image_areas{};
  // Content operators drawn over everything; they name their fonts /F0,
  // /F1, ... after overlay_fonts (standard fonts, WinAnsiEncoding).
  std::string overlay{};
  std::vector<std::string> overlay_fonts{};
  // Font files the overlay also uses, named /U0, /U1, ... after them: each is
  // embedded with a ToUnicode map, its strings two-byte glyph numbers as
  // PdfEngine::font_glyphs gives them.
  std::vector<std::filesystem::path> overlay_font_files{};
};

struct PageEditResult {
  std::vector<bool> glyph_removed{};  // one per PageEdit::glyphs
  std::uint32_t images_repainted = 0;
  std::uint32_t images_unreadable = 0;  // under an area, pixels not decodable
  std::uint32_t forms_unrewritten = 0;  // drawn as they were, with what they hold
};

struct PageEditFailure {
  bool image_writing = false;  // a repainted image could not be written
  std::string cause;
};

// A path the page's content fills: its bounds on the displayed page and its
// fill colour in RGB, each component 0 to 1.
struct FilledArea {
  std::array<float, 4> box{};
  std::array<float, 3> rgb{};
  float alpha = 1;
};

// A text as a font file shows it.
struct FontGlyphs {
  std::vector<std::uint16_t> glyphs;  // one a character, 0 where the font has none
  float width = 0;                    // the advance in points
  std::uint32_t missing = 0;          // characters without a glyph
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
  Result<std::string> image_document(const image::RgbImage& picture, PointSize page,
                                     PointSize picture_size);

  // The time allowed to each operation on a document (opening, extraction,
  // rendering, editing, copying, saving), whatever it decodes; past it the
  // operation fails instead of hanging on a hostile file.
  void set_time_limit(std::chrono::milliseconds limit);

  // The most memory the engine may hold at once; an operation that needs more
  // fails instead of exhausting the machine's.
  void set_memory_limit(std::uint64_t bytes);

  // A new document without pages.
  Result<PdfDocument> new_document();

  // The advance width in points of `text` (UTF-8) in a standard font.
  Result<float> text_width(std::string_view font, std::string_view text, float size);

  // The glyphs of `text` (UTF-8) in a TrueType or OpenType font file at a size.
  Result<FontGlyphs> font_glyphs(const std::filesystem::path& font_file, std::string_view text,
                                 float size);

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
  // page_info with the images the content draws directly as its only count, the others 0:
  // a page whose content names no image is not interpreted for it.
  Result<PdfPageInfo> page_info_with_images(std::size_t page) const;
  // The displayed page scaled to exactly width × height pixels over white,
  // annotations and form widgets drawn.
  Result<image::RgbaImage> render(std::size_t page, std::uint32_t width,
                                  std::uint32_t height) const;

  // Every path the page's content fills, in content order, forms included.
  Result<std::vector<FilledArea>> filled_areas(std::size_t page) const;

  // Whether the page's content is in the file whole: every object its content and
  // resources reach is there and every stream among them but images and font programs
  // decodes to its end. A page that cannot be loaded is an error.
  Result<bool> content_whole(std::size_t page) const;

  // A page the file's objects hold that the page tree lost: the place (from 0) of the
  // first page dictionary the tree does not give, among those of the file in the order of
  // their object numbers; none when the tree gives them all. Reads every object.
  Result<std::optional<std::size_t>> lost_page() const;

  // Whether the engine met something amiss in what it read of the document so far: its
  // cross-reference data, a page, a stream or a font.
  bool warned() const;

  // Editing changes the document in memory only.

  // Removes every annotation of the page, whatever its kind, and answers how
  // many there were.
  Result<std::uint32_t> remove_annotations(std::size_t page);

  // Rewrites the page's content: drops the glyphs, repaints the images under
  // the areas, draws the overlay on top; forms are rewritten where each is
  // drawn, and the page keeps only the resources its content uses.
  std::expected<PageEditResult, PageEditFailure> edit_page(std::size_t page, const PageEdit& edit);

  // Appends a copy of the first `count` pages of `source`, each page
  // dictionary holding only MediaBox, CropBox, Rotate, UserUnit, Resources
  // and Contents. No page, or more than the source counts, is an error.
  Result<void> append_pages_of(const PdfDocument& source, std::size_t count);

  // The document saved whole as PDF 1.7, unused objects dropped.
  Result<std::string> save() const;

 private:
  friend struct EngineAccess;
  struct Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zephane::pdf
