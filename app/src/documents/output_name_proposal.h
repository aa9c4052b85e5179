#pragma once

// The output path proposed for the active document before a single export.

#include <filesystem>
#include <optional>
#include <string>

#include "state/loaded_document.h"
#include "zephane/document/redaction.h"
#include "zephane/result.h"

namespace zephane::app {

// The folder the proposal goes to: the user's Documents folder for the sample when it is
// known, else the source's own folder ("." when the path has none). Pure.
std::filesystem::path proposal_folder(const LoadedDocument& document,
                                      const std::optional<std::filesystem::path>& documents_folder);

// "{folder}/{stem}-{masque|pseudonymise}.{out_ext}", numbered " 2", " 3", … past what
// exists there, as text. It creates nothing. Error: no_open_document_message.
Result<std::string> propose_output_name(
    DocumentSet& documents, document::ExportMode mode,
    const std::optional<std::filesystem::path>& documents_folder);

}  // namespace zephane::app
