#include "documents/sheet_rows.h"

#include <utility>
#include <variant>

#include "state/open_documents.h"
#include "zephane/document/analysis_json.h"
#include "zephane/office/sheet_views.h"

namespace zephane::app {

Result<std::string> sheet_rows(DocumentSet& documents, std::uint32_t sheet, std::uint32_t first,
                               std::uint32_t last) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  const document::OpenedInput& input = (*active)->input;
  const auto* office = std::get_if<document::OfficeInput>(&input.kind);
  if (office == nullptr) return fail("Classeur Excel attendu.");
  auto cells = office::sheet_page(input.bytes, office->document_kind, sheet, first, last);
  if (!cells) return fail(std::move(cells.error()));
  return document::cell_views_json(*cells);
}

}  // namespace zephane::app
