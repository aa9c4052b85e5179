/*
 * Builds output names from the source's name, the export mode and an extension, and numbers them
 * until one is free. One entry point only proposes a name, the other writes the bytes and claims
 * the name by linking.
 */
#include "zephane/export/output_name.h"

#include <cstdint>
#include <string>

#include "pending_file.h"
#include "zephane/export/output_file.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

// The source's last path component without its last extension; a leading dot does not
// start an extension (".profil" stays whole).
std::string output_stem(const std::filesystem::path& source) {
  // A view into `source`, cut down without copying: "/a/report.pdf/" leaves "report.pdf", while
  // "/" leaves an empty name and so gives "document".
  std::string_view path = source.native();
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "document";
  const std::size_t dot = name.rfind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar".
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return text::decode_utf8_lossy(name);
}

class Candidates {
 public:
  Candidates(const std::filesystem::path& folder, const std::filesystem::path& source,
             document::ExportMode mode, std::string_view extension)
      : folder_(folder),
        base_(output_stem(source) + "-" + std::string(output_suffix(mode))),
        extension_(extension) {}

  // The n-th candidate, from 1.
  std::filesystem::path at(std::uint64_t n) const {
    // For "report.pdf" masked as pdf: "report-masque.pdf", then "report-masque 2.pdf".
    std::string name = base_;
    if (n > 1) name.append(" ").append(std::to_string(n));
    name += ".";
    name += extension_;
    return folder_ / name;
  }

 private:
  std::filesystem::path folder_;
  std::string base_;
  std::string extension_;
};

bool is_taken(const std::filesystem::path& candidate) {
  std::error_code error;
  // The link itself is examined, so a dangling symbolic link counts as taken. A status that cannot
  // be read counts as free, which ends the caller's loop.
  return std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
}

}  // namespace

std::string_view output_suffix(document::ExportMode mode) {
  return mode == document::ExportMode::masquer ? "masque" : "pseudonymise";
}

// Nothing is reserved: another program may take the name before it is used.
std::filesystem::path default_output_name(const std::filesystem::path& folder,
                                          const std::filesystem::path& source,
                                          document::ExportMode mode, std::string_view extension) {
  const Candidates candidates(folder, source, mode, extension);
  for (std::uint64_t n = 1;; ++n) {
    std::filesystem::path candidate = candidates.at(n);
    if (!is_taken(candidate)) return candidate;
  }
}

Result<std::filesystem::path> write_under_free_output_name(
    const std::filesystem::path& folder, const std::filesystem::path& source,
    document::ExportMode mode, std::string_view extension, std::string_view bytes,
    const std::function<bool(const std::filesystem::path&)>& also_taken) {
  // The bytes are written once, before any name is tried; only the link is attempted again.
  Result<PendingFile> file = PendingFile::write(folder, bytes);
  if (!file) return fail(write_error(file.error()));
  const Candidates candidates(folder, source, mode, extension);
  for (std::uint64_t n = 1;; ++n) {
    std::filesystem::path candidate = candidates.at(n);
    if (also_taken && also_taken(candidate)) continue;
    // False means the name exists already, so the next number is tried; an error ends the search.
    Result<bool> linked = file->link_new(candidate);
    if (!linked) return fail(write_error(linked.error()));
    if (*linked) return candidate;
  }
}

}  // namespace zephane::exporting
