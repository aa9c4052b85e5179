/*
 * Expands the paths picked for a batch into one JSON array of file paths. A folder is listed one
 * level deep, filtered and sorted; any other path needs only a supported extension. Results are
 * gathered in the order the paths were given, and neighbours that name the same path are then
 * merged. The path helpers work on the text alone, while the folder listing, folder test and
 * regular-file test ask the file system.
 */
#include "batch/batch_list.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "common/json_text.h"
#include "zephane/os_error.h"

namespace zephane::app {

namespace {

// Lower case and without the dot, as is_supported_extension compares them. Keep the array size
// equal to the list: a spare slot would be an empty text and match a name ending in ".".
constexpr std::array<std::string_view, 23> supported_extensions = {
    "pdf", "doc", "docx", "docm", "rtf", "odt", "xls",  "xlsx", "xlsm", "ods",  "pptx", "pptm",
    "txt", "csv", "tsv",  "md",   "png", "jpg", "jpeg", "tif",  "tiff", "webp", "bmp"};

std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name without its extension; the whole name when it has none.
std::string_view stem_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// A name the program gave one of its own outputs: "<stem>-masque", "<stem>-pseudonymise",
// possibly followed by a space and a number for repeats.
bool is_output_name(std::string_view name) {
  // "lettre-masque 2.pdf" becomes "lettre-masque 2", then "lettre-masque" once trailing digits and
  // spaces are gone, and is recognised.
  std::string_view stem = stem_of(name);
  while (!stem.empty() && (stem.back() == ' ' || (stem.back() >= '0' && stem.back() <= '9'))) {
    stem.remove_suffix(1);
  }
  return stem.ends_with("-masque") || stem.ends_with("-pseudonymise");
}

// The name tests come first and need no file system call. The regular-file test follows links, so
// a link to a file can be kept, and an entry whose status can't be read is left out.
bool kept_from_folder(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  if (name.starts_with('.') || name.starts_with("~$")) return false;
  if (is_output_name(name)) return false;
  std::error_code error;
  if (!std::filesystem::is_regular_file(entry.path(), error) || error) return false;
  return is_supported_extension(name);
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

Result<std::vector<std::string>> supported_files_in(const std::string& folder) {
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  if (error) return fail("Dossier illisible : " + os_error_text(error.value()));
  std::vector<std::string> files;
  for (const auto end = std::filesystem::directory_iterator(); listing != end;
       listing.increment(error)) {
    if (error) break;
    if (kept_from_folder(*listing)) {
      files.push_back(joined(folder, listing->path().filename().string()));
    }
  }
  // A directory is listed in no defined order. The paths share one folder prefix, so this sorts by
  // the bytes of the names: "Z.pdf" comes before "a.pdf".
  std::ranges::stable_sort(files);
  return files;
}

// The path's components, repeated separators counted once; a leading "/" is one of them.
std::vector<std::string_view> components_of(std::string_view path) {
  // "/a//b/" gives "/", "a", "b": empty stretches between separators are skipped. The views point
  // into `path`, which must outlive them.
  std::vector<std::string_view> components;
  if (path.starts_with('/')) components.push_back("/");
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

bool same_path(std::string_view left, std::string_view right) {
  return components_of(left) == components_of(right);
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error) && !error;
}

}  // namespace

bool is_supported_extension(std::string_view path) {
  const std::string_view name = last_component(path);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return false;
  std::string extension(name.substr(dot + 1));
  // Lower-casing a non-ASCII character never yields one of the ASCII extensions.
  if (std::ranges::any_of(extension,
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return false;
  }
  std::ranges::transform(extension, extension.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return std::ranges::find(supported_extensions, extension) != supported_extensions.end();
}

Result<std::string> lister_lot(const ListerLotArguments& arguments) {
  std::vector<std::string> files;
  for (const std::string& path : arguments.chemins) {
    // Folders are tested first, so one named "x.pdf" is expanded. A file picked by itself skips
    // the folder filters: an earlier output stays if its extension is supported.
    if (is_folder(path)) {
      auto inside = supported_files_in(path);
      if (!inside) return fail(inside.error());
      files.insert(files.end(), inside->begin(), inside->end());
    } else if (is_supported_extension(path)) {
      files.push_back(path);
    }
  }
  nlohmann::json answer = nlohmann::json::array();
  for (const std::string& file : files) {
    // Only the last kept path is compared: a, a, b, a gives a, b, a. Of the neighbours "/d/a.pdf"
    // and "/d//a.pdf" the first spelling stays.
    if (answer.empty() || !same_path(answer.back().get_ref<const std::string&>(), file)) {
      answer.push_back(file);
    }
  }
  return json_text(answer);
}

}  // namespace zephane::app
