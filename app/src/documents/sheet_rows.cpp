/*
 * Answers rows of the active document from its stored analysis alone, without reading the file
 * again or taking the engine, and hands on the first error met in finding the document or the
 * sheet.
 */
#include "documents/sheet_rows.h"

#include <utility>

#include "state/open_documents.h"
#include "zephane/document/analysis_json.h"
#include "zephane/office/sheet_views.h"

namespace zephane::app {

Result<std::string> sheet_rows(DocumentSet& documents, std::uint32_t sheet, std::uint32_t first,
                               std::uint32_t last) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  auto cells = office::sheet_page((*active)->analysis, sheet, first, last);
  if (!cells) return fail(std::move(cells.error()));
  return document::cell_views_json(*cells);
}

}  // namespace zephane::app
