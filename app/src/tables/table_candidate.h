#pragma once

// Where an export leaves the encrypted table of a document: beside it, under the
// document's name without its extension followed by "-table.zptable".

#include <filesystem>
#include <optional>

namespace zephane::app {

// The candidate path: the last "." of the file name and what follows it removed (a name
// whose only "." is its first character, and "..", have no extension), then
// "-table.zptable". Pure.
std::filesystem::path table_candidate(const std::filesystem::path& document);

// The candidate when it names a regular file, links followed; none otherwise, whatever
// the reason. The file is not opened. Any thread.
std::optional<std::filesystem::path> existing_table_candidate(
    const std::filesystem::path& document);

}  // namespace zephane::app
