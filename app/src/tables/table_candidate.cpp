/*
 * Works out the table's path from the document's path as text alone, and in a second function asks
 * the file system whether a file is there.
 */
#include "tables/table_candidate.h"

#include <string>
#include <string_view>
#include <system_error>

namespace zephane::app {

std::filesystem::path table_candidate(const std::filesystem::path& document) {
  std::string path = document.native();
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(path).substr(name_start);
  const std::size_t dot = name.rfind('.');
  // For "/a.b/acte.pdf", name_start is 5 and dot is 4, so the path is cut to its first 9
  // characters, "/a.b/acte"; the folder's dot is not looked at. A name such as ".acte" has its dot
  // at 0 and stays whole.
  if (dot != std::string_view::npos && dot > 0 && name != "..") path.resize(name_start + dot);
  return path + "-table.zptable";
}

std::optional<std::filesystem::path> existing_table_candidate(
    const std::filesystem::path& document) {
  std::filesystem::path candidate = table_candidate(document);
  std::error_code error;
  // With an error code the call does not throw: a missing file or an unreadable folder gives
  // false.
  if (!std::filesystem::is_regular_file(candidate, error)) return std::nullopt;
  return candidate;
}

}  // namespace zephane::app
