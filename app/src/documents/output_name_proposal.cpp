/*
 * Proposes a path for exporting the active document: the folder is chosen first, then a name is
 * looked for in it from the source's path, the mode and the output extension.
 */
#include "documents/output_name_proposal.h"

#include <utility>

#include "command/opened_document.h"
#include "state/open_documents.h"
#include "zephane/export/output_name.h"

namespace zephane::app {

std::filesystem::path proposal_folder(const LoadedDocument& document, const Folders& folders) {
  if (document.example && folders.documents) return *folders.documents;
  if (document.example && folders.home) return *folders.home;
  if (!document.path.has_filename()) return ".";
  // "lettre.pdf" alone has an empty parent path, hence "."; "/a/lettre.pdf" gives "/a".
  std::filesystem::path folder = document.path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

Result<std::string> propose_output_name(DocumentSet& documents, document::ExportMode mode,
                                        const Folders& folders) {
  auto active = find_active_document(documents);
  if (!active) return fail(std::move(active.error()));
  const LoadedDocument& document = **active;
  return path_text(exporting::default_output_name(proposal_folder(document, folders), document.path,
                                                  mode, document.input.out_ext));
}

}  // namespace zephane::app
