#include "selections/manual_selections.h"

#include <algorithm>

#include "state/open_documents.h"
#include "zephane/document/analysis_json.h"
#include "zephane/text/json_literals.h"

namespace zephane::app {
namespace {

// The id of the manual selection of `number`: "m1", "m2", …
std::string selection_id(std::uint64_t number) {
  std::string id = "m";
  id += std::to_string(number);
  return id;
}

}  // namespace

SelectionPair add_manual_selections(LoadedDocument& document,
                                    std::vector<document::Detection> selections) {
  std::vector<std::string> ids;
  for (document::Detection& selection : selections) {
    selection.id = selection_id(document.next_selection);
    ++document.next_selection;
    ids.push_back(selection.id);
    document.selections.push_back(std::move(selection));
  }
  return {document_analysis(document), std::move(ids)};
}

void remove_manual_selection(LoadedDocument& document, std::string_view id) {
  std::erase_if(document.selections,
                [id](const document::Detection& selection) { return selection.id == id; });
}

std::string selection_pair_json(const SelectionPair& pair) {
  std::string json = "[";
  json += document::analysis_json(pair.analysis);
  json += ",[";
  for (std::size_t i = 0; i < pair.ids.size(); ++i) {
    if (i > 0) json += ',';
    text::append_json_string(json, pair.ids[i]);
  }
  json += "]]";
  return json;
}

}  // namespace zephane::app
