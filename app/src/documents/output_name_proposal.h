#pragma once

// The output path proposed for the active document before a single export.

#include <filesystem>
#include <optional>
#include <string>

#include "state/folders.h"
#include "state/loaded_document.h"
#include "zephane/document/redaction.h"
#include "zephane/result.h"

namespace zephane::app {

// The folder the proposal goes to: the source's own folder ("." when the path has none),
// except for the sample, which lies among the program's files where nothing may be written:
// the user's Documents folder when it is known, else the user's home folder. Pure.
std::filesystem::path proposal_folder(const LoadedDocument& document, const Folders& folders);

// "{folder}/{stem}-{masque|pseudonymise}.{out_ext}", numbered " 2", " 3", … past what
// exists there, as text. It creates nothing. Error: no_open_document_message.
Result<std::string> propose_output_name(DocumentSet& documents, document::ExportMode mode,
                                        const Folders& folders);

}  // namespace zephane::app
