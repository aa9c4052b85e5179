#include "office/reading/csv.h"
#include "zephane/office/sheet_views.h"

namespace zephane::office {

// The kind decides, not the first bytes: a delimited file may well begin with "PK".
Result<std::vector<document::CellView>> sheet_page(std::string_view bytes,
                                                   document::DocumentKind kind, std::uint32_t sheet,
                                                   std::uint32_t first, std::uint32_t last) {
  if (kind != document::DocumentKind::excel && kind != document::DocumentKind::delimited) {
    return fail("Classeur Excel attendu.");
  }
  auto document = read_office_document(bytes, kind);
  if (!document) return fail(std::move(document.error()));
  const SheetWindow window{sheet, first, last};
  if (kind == document::DocumentKind::delimited) {
    const std::vector<document::TextBlock> blocks = document_blocks(*document);
    return csv_sheet_view(blocks, detect_csv_delimiter(blocks), window).cells;
  }
  const OfficePackage& package = *document->package();
  if (sheet >= package.sheets.size()) return fail("Onglet introuvable");
  std::vector<document::SheetView> views = sheet_views(package, window);
  return std::move(views[sheet].cells);
}

}  // namespace zephane::office
