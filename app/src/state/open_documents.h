#pragma once

// Finding, activating and closing the open documents, and the analysis the interface
// receives for one of them. Every function works on the set under the documents lock,
// which the caller holds for as long as it uses what it found.

#include <cstdint>
#include <string_view>

#include "state/file_identity.h"
#include "state/loaded_document.h"
#include "zephane/document/analysis.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::string_view no_open_document_message = "Aucun document ouvert.";
inline constexpr std::string_view closed_document_message = "Document fermé.";

// The first document whose id is the active id. Error: no_open_document_message.
Result<LoadedDocument*> find_active_document(DocumentSet& documents);
// The first document with that id, active or not. Error: closed_document_message.
Result<LoadedDocument*> find_document(DocumentSet& documents, std::uint32_t id);
// The first document opened from that file, or null.
LoadedDocument* find_open_file(DocumentSet& documents, const FileIdentity& file);

// Makes the document active. Error: closed_document_message, nothing changed.
Result<void> activate_document(DocumentSet& documents, std::uint32_t id);
// Drops every document with that id; when the id was the active one, the last document
// left becomes active, or none. An id that is not open changes nothing else.
void close_document(DocumentSet& documents, std::uint32_t id);

// A copy of the stored analysis with a copy of each manual selection after its
// detections, in the order the selections were made.
document::Analysis document_analysis(const LoadedDocument& document);

// The effective terms of the document's analysis: its terms with the type and the
// profession it chose.
detect::TermsList analysis_terms(const LoadedDocument& document);

}  // namespace zephane::app
