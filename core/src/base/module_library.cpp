#include "base/module_library.h"

#include <system_error>

namespace zephane {

namespace {

constexpr const char* no_module_found = "bibliothèque introuvable dans l'application";

std::string last_dl_error() {
  const char* error = dlerror();
  return error != nullptr ? error : "erreur inconnue";
}

}  // namespace

Result<ModuleLibrary> ModuleLibrary::open(const std::filesystem::path& file) {
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return fail("dlopen : " + last_dl_error());
  return ModuleLibrary(handle);
}

Result<void> ModuleLibrary::bind_interface_version(const char* name, std::uint32_t (*&function)(),
                                                   std::uint32_t expected) const {
  if (Result<void> bound = bind_required(name, function); !bound) return bound;
  const std::uint32_t version = function();
  if (version != expected) {
    return fail("version d'interface " + std::to_string(version) + " au lieu de " +
                std::to_string(expected));
  }
  return {};
}

std::optional<std::filesystem::path> reported_program_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return canonical;
}

std::vector<std::filesystem::path> module_folders_beside(
    std::string_view kind, const std::optional<std::filesystem::path>& canonical_program,
    const std::optional<std::filesystem::path>& reported_program) {
  std::vector<std::filesystem::path> folders;
  for (const auto& program : {canonical_program, reported_program}) {
    if (!program || !program->has_parent_path()) continue;
    const std::filesystem::path folder = program->parent_path();
    folders.push_back(folder / "../lib/zephane" / kind);
    folders.push_back(folder / kind);
  }
  return folders;
}

std::vector<std::filesystem::path> module_folders_of_program(std::string_view kind) {
  const std::optional<std::filesystem::path> reported = reported_program_path();
  return module_folders_beside(kind, reported ? canonical_path(*reported) : std::nullopt, reported);
}

std::string module_search_detail(const std::vector<std::string>& failures) {
  if (failures.empty()) return no_module_found;
  std::string text;
  for (const std::string& failure : failures) {
    if (!text.empty()) text += " ; ";
    text += failure;
  }
  return text;
}

bool module_file_exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error) && !error;
}

}  // namespace zephane
