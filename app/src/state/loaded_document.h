#pragma once

// One open document, and the open documents with the active one, as the program keeps
// them behind the documents lock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "state/file_identity.h"
#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/document/opened_input.h"
#include "zephane/export/verification.h"

namespace zephane::app {

struct LoadedDocument {
  std::filesystem::path path;  // as the opening call gave it; the sample's resolved path
  FileIdentity file;           // what `path` named at opening
  // The bytes every later command works on; the file is never read again.
  document::OpenedInput input;
  document::Analysis analysis;                  // the last analysis, without manual selections
  detect::TermsList terms;                      // what the last analysis was given
  std::vector<document::Detection> selections;  // made by hand, in the order they were added
  std::uint64_t next_selection = 1;             // the number of the next manual selection
  std::uint32_t id = 0;                         // from DocumentSet::last_id, never given twice
  bool example = false;                         // opened as the sample document
  // What the check of its last export found that the analysis had not, when it refused
  // the export: the user may add it in one step.
  std::vector<exporting::UntreatedValue> untreated{};
};

struct DocumentSet {
  std::vector<LoadedDocument> list;        // in opening order
  std::optional<std::uint32_t> active_id;  // none before the first opening
  std::uint32_t last_id = 0;               // the id given last; 0 before the first document
};

}  // namespace zephane::app
