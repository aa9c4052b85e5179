#pragma once

// The selections made by hand in an open document: their numbering, their removal, and
// the answer the selection commands send, [analysis, ids]. The caller holds the
// documents lock while it changes a document.

#include <string>
#include <string_view>
#include <vector>

#include "state/loaded_document.h"
#include "zephane/document/analysis.h"

namespace zephane::app {

// The document's analysis with every manual selection after its detections, and the ids
// given by one call, in the order the selections were handed in.
struct SelectionPair {
  document::Analysis analysis;
  std::vector<std::string> ids;
};

// Gives each selection the id "m" and the document's next number, in order, appends it to
// the document's selections and answers the pair. An id is never given twice in the life
// of the open document, whatever is removed.
SelectionPair add_manual_selections(LoadedDocument& document,
                                    std::vector<document::Detection> selections);

// Drops every manual selection whose id is exactly `id`; the numbering is untouched.
void remove_manual_selection(LoadedDocument& document, std::string_view id);

// The pair as one compact JSON array: the analysis answer, then the ids.
std::string selection_pair_json(const SelectionPair& pair);

}  // namespace zephane::app
