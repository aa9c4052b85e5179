#include "state/open_documents.h"

#include <algorithm>
#include <string>

#include "zephane/doctypes/classification.h"
#include "zephane/office/analysis.h"

namespace zephane::app {

Result<LoadedDocument*> find_active_document(DocumentSet& documents) {
  if (!documents.active_id) return fail(std::string(no_open_document_message));
  auto found = find_document(documents, *documents.active_id);
  if (!found) return fail(std::string(no_open_document_message));
  return found;
}

Result<LoadedDocument*> find_document(DocumentSet& documents, std::uint32_t id) {
  const auto found = std::ranges::find(documents.list, id, &LoadedDocument::id);
  if (found == documents.list.end()) return fail(std::string(closed_document_message));
  return &*found;
}

LoadedDocument* find_open_file(DocumentSet& documents, const FileIdentity& file) {
  const auto found = std::ranges::find_if(
      documents.list, [&](const LoadedDocument& open) { return same_file(open.file, file); });
  return found == documents.list.end() ? nullptr : &*found;
}

Result<void> activate_document(DocumentSet& documents, std::uint32_t id) {
  auto found = find_document(documents, id);
  if (!found) return fail(found.error());
  documents.active_id = id;
  return {};
}

void close_document(DocumentSet& documents, std::uint32_t id) {
  std::erase_if(documents.list, [id](const LoadedDocument& open) { return open.id == id; });
  if (documents.active_id != id) return;
  documents.active_id.reset();
  if (!documents.list.empty()) documents.active_id = documents.list.back().id;
}

document::Analysis document_analysis(const LoadedDocument& document) {
  document::Analysis analysis = document.analysis;
  analysis.detections.reserve(analysis.detections.size() + document.selections.size());
  for (const document::Detection& selection : document.selections) {
    analysis.detections.push_back(office::clone_detection(selection));
  }
  return analysis;
}

detect::TermsList analysis_terms(const LoadedDocument& document) {
  return doctypes::classified_terms(document.terms, document.analysis.classification);
}

}  // namespace zephane::app
