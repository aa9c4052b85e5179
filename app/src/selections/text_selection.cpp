#include "selections/text_selection.h"

#include <string>
#include <variant>
#include <vector>

#include "selections/text_trimming.h"
#include "state/open_documents.h"
#include "zephane/detect/category.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

namespace {

document::Detection text_selection(std::u32string_view chars, TextRange range,
                                   std::uint32_t block) {
  using detect::Category;
  std::string selected;
  for (std::uint64_t i = range.start; i < range.end; ++i) text::append_utf8(selected, chars[i]);
  document::Detection selection;
  selection.char_start = range.start;
  selection.char_end = range.end;
  selection.key = "TEXTE:" + text::match_key(selected);
  selection.text = std::move(selected);
  selection.category = Category::manuel;
  selection.category_label = detect::category_label(Category::manuel);
  selection.reason = "Sélectionné à la main";
  selection.enabled = true;
  selection.block = block;
  return selection;
}

}  // namespace

Result<SelectionPair> select_text(DocumentSet& documents, std::uint32_t bloc, std::uint64_t debut,
                                  std::uint64_t fin) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  LoadedDocument& document = **active;
  const auto* office_input = std::get_if<document::OfficeInput>(&document.input.kind);
  if (office_input == nullptr) return fail(std::string(text_selection_reserved_message));

  std::vector<document::Detection> made;
  {
    // Read for this call only: no parsed form of the document is kept.
    auto office = office::read_office_document(document.input.bytes, office_input->document_kind);
    if (!office) return fail(std::move(office.error()));
    const std::vector<document::TextBlock> blocks = office::document_blocks(*office);
    if (bloc >= blocks.size()) return fail(std::string(block_not_found_message));
    const std::u32string chars = text::decode_chars(blocks[bloc].text);
    const TextRange range = trimmed_selection(chars, debut, fin);
    if (range.start < range.end) made.push_back(text_selection(chars, range, bloc));
  }
  return add_manual_selections(document, std::move(made));
}

}  // namespace zephane::app
