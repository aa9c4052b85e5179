#pragma once

// The check that keeps an output from replacing the file it was made from.

#include <filesystem>
#include <string_view>

#include "state/loaded_document.h"

namespace zephane::app {

inline constexpr std::string_view keeps_source_document_message =
    "Choisissez un autre nom : le document d'origine n'est jamais écrasé.";
inline constexpr std::string_view keeps_source_file_message =
    "Choisissez un autre nom : le fichier d'origine n'est jamais écrasé.";

// True when writing `destination` would replace the document's file: the one it was
// opened from, or what its path names now (another spelling, a link, the same inode).
bool replaces_source_document(const LoadedDocument& document,
                              const std::filesystem::path& destination);

// True when `a` and `b` name one file, or would once written. Any thread.
bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace zephane::app
