/*
 * Puts a file's values back from correspondences, in a way chosen by its extension: PDFs are
 * regenerated with the engine, office documents go to the office restorer, and the rest fails with
 * a message.
 */
#include "zephane/export/restore_file.h"

#include <algorithm>
#include <array>

#include "zephane/intake/intake.h"
#include "zephane/office/office_restore.h"
#include "zephane/pdf/pdf_restore.h"

namespace zephane::exporting {
namespace {

constexpr std::array<std::string_view, 7> image_extensions = {"png",  "jpg", "jpeg", "tif",
                                                              "tiff", "bmp", "webp"};

}  // namespace

Result<table::RestoredFile> restore_file(pdf::PdfEngine& engine, const std::filesystem::path& path,
                                         const std::vector<table::Correspondence>& entries) {
  const std::string extension = intake::input_extension(path);
  // Read before the extension is judged, so an unreadable file reports its read error even when
  // its format could not be restored either.
  Result<std::string> bytes = intake::read_input_file(path);
  if (!bytes) return fail(std::move(bytes.error()));
  if (extension == "pdf") return pdf::regenerate_pdf(engine, *bytes, entries);
  if (const auto kind = intake::document_kind_from_extension(extension)) {
    return office::restore_office_file(*bytes, *kind, entries);
  }
  // Images fail too, but with a message of their own.
  if (std::ranges::find(image_extensions, extension) != image_extensions.end()) {
    return fail(std::string(image_restore_message));
  }
  return fail(std::string(restorable_formats_message));
}

}  // namespace zephane::exporting
