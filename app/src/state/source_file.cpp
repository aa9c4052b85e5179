#include "state/source_file.h"

#include "state/file_identity.h"

namespace zephane::app {

bool replaces_source_document(const LoadedDocument& document,
                              const std::filesystem::path& destination) {
  const FileIdentity written = identify_file(destination);
  return same_file(written, document.file) || same_file(written, identify_file(document.path));
}

bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return same_file(identify_file(a), identify_file(b));
}

}  // namespace zephane::app
