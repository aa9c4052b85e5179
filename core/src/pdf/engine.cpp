/*
 * Wraps the C interface of a PDF engine, loaded from a module at run time, in movable C++ objects
 * for an engine and its documents. Calls go through the module's function table, and outputs are
 * read only after a ZPE_OK status; other statuses are mostly turned into text by engine_failure.
 * Buffers the engine allocates are copied into C++ containers and handed back to the engine that
 * made them. A document carries the module and engine handle it was made with, so calls on it and
 * on its PdfEngine reach the same engine.
 */
#include "zephane/pdf/engine.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "pdf/engine_internal.h"

namespace zephane::pdf {

// The switch has no default case, so compilers can warn when a new status is left out. The last
// two statuses share the closing text with any value outside the enumeration.
std::string engine_failure_text(zpe_status status) {
  switch (status) {
    case ZPE_OK:
      return "aucune erreur";
    case ZPE_ERR_PASSWORD:
      return "mot de passe requis";
    case ZPE_ERR_FORMAT:
      return "format non reconnu ou fichier endommagé";
    case ZPE_ERR_SECURITY:
      return "chiffrement endommagé ou non pris en charge";
    case ZPE_ERR_PAGE:
      return "page illisible";
    case ZPE_ERR_TIMEOUT:
      return "contenu trop long à traiter (délai dépassé)";
    case ZPE_ERR_MEMORY:
      return "mémoire insuffisante";
    case ZPE_ERR_ARGUMENT:
      return "page ou taille hors limites";
    case ZPE_ERR_INTERNAL:
    case ZPE_ERR_IMAGE_WRITE:
      break;
  }
  return "erreur interne du moteur PDF";
}

// Only the two statuses whose text is the generic one get the engine's own message added. That
// message is read from the engine, not from the status, so call this right after the failing call.
std::string engine_failure(const EngineApi& api, const zpe_engine* engine, zpe_status status) {
  std::string text = engine_failure_text(status);
  if (status != ZPE_ERR_INTERNAL && status != ZPE_ERR_IMAGE_WRITE) return text;
  return with_detail(std::move(text), api.last_error(engine));
}

// Takes ownership of `raw`, which must not be null. The copy goes by size, so zero bytes inside
// the data are kept, and the buffer is released even when building the string throws.
std::string taken_bytes(const EngineApi& api, zpe_engine* engine, zpe_bytes* raw) {
  const auto free_bytes = [&](zpe_bytes* b) { api.bytes_free(engine, b); };
  std::unique_ptr<zpe_bytes, decltype(free_bytes)> bytes(raw, free_bytes);
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->size);
}

namespace {

// A fixed text, since a failed creation leaves no engine whose last_error could be asked.
constexpr std::string_view engine_not_created = "création du moteur impossible";

PdfPageInfo page_info_of(const zpe_page_info& raw) {
  PdfPageInfo info;
  info.width = raw.width;
  info.height = raw.height;
  info.rotation = raw.rotation;
  // std::copy does not check its destination: user_to_page needs room for as many numbers as the C
  // array holds.
  std::copy(std::begin(raw.user_to_page), std::end(raw.user_to_page), info.user_to_page.begin());
  info.text_objects = raw.objects.text;
  info.path_objects = raw.objects.path;
  info.image_objects = raw.objects.image;
  info.shading_objects = raw.objects.shading;
  info.form_objects = raw.objects.form;
  info.annotations = raw.annotations;
  info.widgets = raw.widgets;
  return info;
}

}  // namespace

// 2147483647 passes unchanged; 2147483648 gives -1, a number no page has, where a plain cast could
// turn a huge index into that of another page.
std::int32_t engine_page_index(std::size_t page) {
  return page <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
             ? static_cast<std::int32_t>(page)
             : -1;
}

// The module comes first because engine_new is found in its function table. The Impl then takes
// both, as the module's code has to stay loaded while its engine is in use.
Result<PdfEngine> PdfEngine::load(const std::filesystem::path& module_file) {
  auto module = EngineModule::load(module_file);
  if (!module) return fail(std::move(module).error());
  zpe_engine* engine = nullptr;
  if ((*module)->api().engine_new(&engine) != ZPE_OK) return fail(std::string(engine_not_created));
  return PdfEngine(std::make_unique<Impl>(std::move(*module), engine));
}

// Makes a second engine from the module already loaded, under the limits of `model`. Nothing else
// is carried over here: documents and the OCR cache stay with the model.
Result<PdfEngine> engine_alike(const PdfEngine& model) {
  const EngineAccess::Engine& impl = EngineAccess::of(model);
  const EngineApi& api = impl.api();
  zpe_engine* engine = nullptr;
  if (api.engine_new(&engine) != ZPE_OK) return fail(std::string(engine_not_created));
  auto alike = std::make_unique<EngineAccess::Engine>(impl.module, engine);
  // The limits are stored in the Impl as well as applied to the engine, so the new engine can
  // itself serve as a model later.
  alike->time_limit_ms = impl.time_limit_ms;
  alike->memory_limit = impl.memory_limit;
  api.set_time_limit(engine, impl.time_limit_ms);
  api.set_memory_limit(engine, impl.memory_limit);
  return EngineAccess::engine(std::move(alike));
}

// Returns the bare status rather than a text, so a caller can tell a missing password from a
// damaged file. The Impl is built first with a null document, and the open function writes the
// handle straight into it.
std::expected<PdfDocument, zpe_status> open_engine_document(PdfEngine& engine,
                                                            std::string_view bytes,
                                                            OpenedBytes held) {
  EngineAccess::Engine& owner = EngineAccess::of(engine);
  auto impl = std::make_unique<EngineAccess::Document>(owner.module, owner.engine, nullptr);
  const EngineApi& api = impl->api();
  const auto open = held == OpenedBytes::in_place ? api.open_in_place : api.open;
  const zpe_status status = open(owner.engine, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 bytes.size(), &impl->document);
  if (status != ZPE_OK) return std::unexpected(status);
  return EngineAccess::document(std::move(impl));
}

PdfEngine::PdfEngine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here because destroying a unique_ptr needs the complete
// Impl. A moved-from object holds a null impl_, which the methods dereference unchecked: it may
// only be destroyed or assigned to.
PdfEngine::PdfEngine(PdfEngine&&) noexcept = default;
PdfEngine& PdfEngine::operator=(PdfEngine&&) noexcept = default;
PdfEngine::~PdfEngine() = default;

// The reference is mutable even from a const engine, as constness does not pass through the
// pointer. It stays valid when the PdfEngine is moved, because the Impl keeps its address.
OcrCache& PdfEngine::ocr_cache() const { return impl_->ocr_cache; }

Result<std::string> PdfEngine::image_document(const image::RgbImage& picture, PointSize page,
                                              PointSize picture_size) {
  // The engine receives a pointer and the dimensions but no length, so the buffer must hold
  // exactly three bytes a pixel: 10 by 4 needs 120. Starting from size_t keeps a product such as
  // 40000 × 40000 × 3 from wrapping at 32 bits on a 64-bit platform.
  if (picture.pixels.size() != std::size_t{picture.width} * picture.height * 3) {
    return fail(engine_failure_text(ZPE_ERR_ARGUMENT));
  }
  const EngineApi& api = impl_->module->api();
  zpe_bytes* raw = nullptr;
  const zpe_status status =
      api.image_document(impl_->engine, picture.pixels.data(), picture.width, picture.height,
                         page.width, page.height, picture_size.width, picture_size.height, &raw);
  if (status != ZPE_OK) return fail(engine_failure(api, impl_->engine, status));
  return taken_bytes(api, impl_->engine, raw);
}

void PdfEngine::set_time_limit(std::chrono::milliseconds limit) {
  // The engine takes 32 bits of milliseconds. A negative limit becomes 0 and one above 4294967295
  // becomes that maximum; a bare cast would turn 4294967296 into 0.
  const auto clamped = std::clamp<std::chrono::milliseconds::rep>(
      limit.count(), 0, std::numeric_limits<std::uint32_t>::max());
  impl_->time_limit_ms = static_cast<std::uint32_t>(clamped);
  impl_->module->api().set_time_limit(impl_->engine, impl_->time_limit_ms);
}

void PdfEngine::set_memory_limit(std::uint64_t bytes) {
  // Kept for engine_alike, which reads the limit from here and not from the engine.
  impl_->memory_limit = bytes;
  impl_->module->api().set_memory_limit(impl_->engine, bytes);
}

Result<PdfDocument> PdfEngine::new_document() {
  zpe_document* created = nullptr;
  const zpe_status status = impl_->module->api().new_document(impl_->engine, &created);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return EngineAccess::document(
      std::make_unique<EngineAccess::Document>(impl_->module, impl_->engine, created));
}

Result<float> PdfEngine::text_width(std::string_view font, std::string_view text, float size) {
  float width = 0;
  // A string_view need not end in a zero byte, which the font's name needs here, hence the copy.
  // The text goes with its length and needs none.
  const std::string font_name(font);
  const zpe_status status = impl_->module->api().text_width(impl_->engine, font_name.c_str(),
                                                            text.data(), text.size(), size, &width);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return width;
}

// The path is passed as the platform stores it, which is a char string on POSIX systems. The glyph
// numbers are copied out before the run is freed on return.
Result<FontGlyphs> PdfEngine::font_glyphs(const std::filesystem::path& font_file,
                                          std::string_view text, float size) {
  const EngineApi& api = impl_->module->api();
  zpe_glyph_run* raw = nullptr;
  const zpe_status status =
      api.font_glyphs(impl_->engine, font_file.c_str(), text.data(), text.size(), size, &raw);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  const auto free_run = [&](zpe_glyph_run* r) { api.glyph_run_free(impl_->engine, r); };
  std::unique_ptr<zpe_glyph_run, decltype(free_run)> run(raw, free_run);
  return FontGlyphs{.glyphs = std::vector<std::uint16_t>(run->glyphs, run->glyphs + run->count),
                    .width = run->width,
                    .missing = run->missing};
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

Result<std::size_t> PdfDocument::page_count() const {
  std::int32_t count = 0;
  const zpe_status status = impl_->api().page_count(impl_->engine, impl_->document, &count);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  // A negative count is read as no pages; cast directly, -1 would become the largest size_t.
  return static_cast<std::size_t>(std::max(count, 0));
}

Result<PdfPageInfo> PdfDocument::page_info(std::size_t page) const {
  // Left uninitialised, so it must not be read unless the status is ZPE_OK.
  zpe_page_info raw;
  const zpe_status status =
      impl_->api().describe_page(impl_->engine, impl_->document, engine_page_index(page), &raw);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return page_info_of(raw);
}

// Differs from page_info only in the engine function that fills `raw`; both share page_info_of, so
// a field added there reaches both.
Result<PdfPageInfo> PdfDocument::page_info_with_images(std::size_t page) const {
  zpe_page_info raw;
  const zpe_status status = impl_->api().describe_page_images(impl_->engine, impl_->document,
                                                              engine_page_index(page), &raw);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return page_info_of(raw);
}

Result<image::RgbaImage> PdfDocument::render(std::size_t page, std::uint32_t width,
                                             std::uint32_t height) const {
  const EngineApi& api = impl_->api();
  zpe_bitmap* raw = nullptr;
  const zpe_status status =
      api.render_page(impl_->engine, impl_->document, engine_page_index(page), width, height, &raw);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  const auto free_bitmap = [&](zpe_bitmap* b) { api.bitmap_free(impl_->engine, b); };
  std::unique_ptr<zpe_bitmap, decltype(free_bitmap)> bitmap(raw, free_bitmap);

  image::RgbaImage image;
  // The size is taken from the bitmap and not from the arguments, so the pixel buffer always
  // matches what is copied.
  image.width = bitmap->width;
  image.height = bitmap->height;
  const std::size_t row = static_cast<std::size_t>(bitmap->width) * 4;
  image.pixels.resize(row * bitmap->height);
  // Rows in the bitmap start `stride` bytes apart, which may be more than their pixels take, while
  // the image is packed. With a width of 3 and a stride of 16, row 1 is read from byte 16 and
  // written at byte 12.
  for (std::uint32_t y = 0; y < bitmap->height; ++y) {
    std::memcpy(image.pixels.data() + y * row, bitmap->pixels + std::size_t{y} * bitmap->stride,
                row);
  }
  return image;
}

Result<std::vector<FilledArea>> PdfDocument::filled_areas(std::size_t page) const {
  const EngineApi& api = impl_->api();
  zpe_fill_list* raw = nullptr;
  const zpe_status status =
      api.page_fills(impl_->engine, impl_->document, engine_page_index(page), &raw);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  const auto free_list = [&](zpe_fill_list* l) { api.fill_list_free(impl_->engine, l); };
  std::unique_ptr<zpe_fill_list, decltype(free_list)> list(raw, free_list);
  std::vector<FilledArea> areas;
  areas.reserve(list->count);
  // The areas keep the order of the engine's list and are copied by value, so they outlive it.
  for (std::size_t i = 0; i < list->count; ++i) {
    const zpe_fill& fill = list->fills[i];
    areas.push_back({.box = {fill.box[0], fill.box[1], fill.box[2], fill.box[3]},
                     .rgb = {fill.rgb[0], fill.rgb[1], fill.rgb[2]},
                     .alpha = fill.alpha});
  }
  return areas;
}

// An error means the engine could not answer; false is an answer, that the content is not whole.
Result<bool> PdfDocument::content_whole(std::size_t page) const {
  std::int32_t whole = 0;
  const zpe_status status =
      impl_->api().page_whole(impl_->engine, impl_->document, engine_page_index(page), &whole);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return whole != 0;
}

Result<std::optional<std::size_t>> PdfDocument::lost_page() const {
  std::int32_t lost = -1;
  const zpe_status status = impl_->api().lost_page(impl_->engine, impl_->document, &lost);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  // A negative number stands for no lost page, and 0 is a real page index. Callers thus face three
  // outcomes: an error, an empty optional or an index.
  if (lost < 0) return std::optional<std::size_t>();
  return std::optional<std::size_t>(static_cast<std::size_t>(lost));
}

// This call reports no status, so a failure cannot be told apart here; any value but 0 counts as a
// warning.
bool PdfDocument::warned() const {
  return impl_->api().warned(impl_->engine, impl_->document) != 0;
}

// The number covers the entries of /Annots that are dictionaries, though the whole key is deleted:
// two dictionaries and a null give 2.
Result<std::uint32_t> PdfDocument::remove_annotations(std::size_t page) {
  std::uint32_t removed = 0;
  const zpe_status status = impl_->api().remove_annotations(impl_->engine, impl_->document,
                                                            engine_page_index(page), &removed);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return removed;
}

// Translates the edit into a C request made of pointers and counts. These point into the local
// vectors and into `edit` itself, so both must stay alive and unchanged until the engine's call
// returns.
std::expected<PageEditResult, PageEditFailure> PdfDocument::edit_page(std::size_t page,
                                                                      const PageEdit& edit) {
  std::vector<zpe_glyph_ref> glyphs;
  glyphs.reserve(edit.glyphs.size());
  for (const GlyphRef& g : edit.glyphs) {
    const std::uint32_t code_point = g.code_point;
    glyphs.push_back({g.glyph, code_point, {g.origin[0], g.origin[1]}});
  }
  std::vector<const char*> fonts;
  fonts.reserve(edit.overlay_fonts.size());
  for (const std::string& font : edit.overlay_fonts) fonts.push_back(font.c_str());

  // Zeroed first, so a field not set below reaches the engine as null or 0.
  zpe_page_edit request{};
  request.glyphs = glyphs.data();
  request.glyph_count = glyphs.size();
  // The cast below treats consecutive std::array values as rows of four floats, which only works
  // if the array type adds no padding.
  static_assert(sizeof(std::array<float, 4>) == sizeof(float[4]));
  request.image_areas = reinterpret_cast<const float(*)[4]>(edit.image_areas.data());
  request.image_area_count = edit.image_areas.size();
  request.overlay = edit.overlay.data();
  request.overlay_size = edit.overlay.size();
  request.overlay_fonts = fonts.data();
  request.overlay_font_count = fonts.size();

  std::vector<const char*> font_files;
  font_files.reserve(edit.overlay_font_files.size());
  for (const std::filesystem::path& file : edit.overlay_font_files)
    font_files.push_back(file.c_str());
  // The pointer is taken after the vector is filled, since growing it could move its elements.
  request.overlay_font_files = font_files.data();
  request.overlay_font_file_count = font_files.size();

  // One byte for each glyph of the request; the engine gets no separate length for this buffer, so
  // the two sizes must stay equal.
  std::vector<std::uint8_t> removed(glyphs.size());
  zpe_page_edit_result raw{};
  const zpe_status status = impl_->api().edit_page(
      impl_->engine, impl_->document, engine_page_index(page), &request, removed.data(), &raw);
  if (status != ZPE_OK) {
    // The first field is true only for ZPE_ERR_IMAGE_WRITE, which lets a caller single out that
    // failure without reading the text.
    return std::unexpected(PageEditFailure{status == ZPE_ERR_IMAGE_WRITE,
                                           engine_failure(impl_->api(), impl_->engine, status)});
  }
  PageEditResult result;
  result.glyph_removed.assign(removed.begin(), removed.end());
  result.images_repainted = raw.images_repainted;
  result.images_unreadable = raw.images_unreadable;
  result.forms_unrewritten = raw.forms_unrewritten;
  return result;
}

// Only this document's engine is passed, for the source's handle as well as its own. The count
// takes the same range check as a page index, so one too large for 32 bits arrives as -1.
Result<void> PdfDocument::append_pages_of(const PdfDocument& source, std::size_t count) {
  const zpe_status status = impl_->api().copy_pages(impl_->engine, source.impl_->document,
                                                    impl_->document, engine_page_index(count));
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  return {};
}

Result<std::string> PdfDocument::save() const {
  const EngineApi& api = impl_->api();
  zpe_bytes* raw = nullptr;
  const zpe_status status = api.save(impl_->engine, impl_->document, &raw);
  if (status != ZPE_OK) return fail(engine_failure(impl_->api(), impl_->engine, status));
  // The engine's buffer and the returned string exist together for a moment, so saving needs
  // memory for two copies of the file.
  return taken_bytes(api, impl_->engine, raw);
}

}  // namespace zephane::pdf
