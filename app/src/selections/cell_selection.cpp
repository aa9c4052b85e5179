/*
 * Replaces the selections of the named cells in the active document. It checks the document's
 * kind, drops what the same cells already hold, reads their text from the document's bytes, builds
 * the new selections and hands them over to be added. The first step that fails returns its error
 * at once.
 */
#include "selections/cell_selection.h"

#include <unordered_set>
#include <variant>
#include <vector>

#include "selections/cell_selections.h"
#include "state/open_documents.h"
#include "zephane/office/chosen_cells.h"

namespace zephane::app {

Result<SelectionPair> select_cells(DocumentSet& documents, std::uint32_t sheet,
                                   std::span<const std::string> references,
                                   detect::Category category,
                                   const std::optional<std::string>& rule) {
  using document::DocumentKind;
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  LoadedDocument& document = **active;
  const auto* office_input = std::get_if<document::OfficeInput>(&document.input.kind);
  const bool workbook = office_input && office_input->document_kind == DocumentKind::excel;
  if (!workbook && !(office_input && office_input->document_kind == DocumentKind::delimited)) {
    return fail(std::string(cell_selection_reserved_message));
  }

  // A reference given twice yields one key. Selections made here for a delimited file carry no
  // cell key, so this drop does not find them.
  std::unordered_set<std::string> keys;
  for (const std::string& reference : references) keys.insert(cell_key(sheet, reference));
  drop_cell_selections(document.selections, keys);

  const auto cells = office::read_chosen_cells(document.input.bytes, office_input->document_kind,
                                               sheet, references);
  if (!cells) return fail(cells.error());
  // A delimited file passes no sheet, which is what leaves its selections without a cell key.
  std::vector<document::Detection> made =
      cell_selections(*cells, workbook ? std::optional(sheet) : std::nullopt, category, rule);
  return add_manual_selections(document, std::move(made));
}

}  // namespace zephane::app
