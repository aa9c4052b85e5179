#pragma once

// The modules the library loads at run time (the PDF engine, OCR): opening a module
// file, binding its functions, and the folders beside the program where one is looked for.

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/result.h"

namespace zephane {

// A module file opened with dlopen (RTLD_NOW | RTLD_LOCAL), closed with its owner.
class ModuleLibrary {
 public:
  // Error: "dlopen : " and the system's text.
  static Result<ModuleLibrary> open(const std::filesystem::path& file);

  // Points `function` at the module's function `name`; false when it has none.
  template <typename Function>
  bool bind(const char* name, Function& function) const {
    void* address = dlsym(handle_.get(), name);
    if (address == nullptr) return false;
    static_assert(sizeof address == sizeof function);
    std::memcpy(&function, &address, sizeof function);
    return true;
  }

  // The same; error "fonction absente : <name>".
  template <typename Function>
  Result<void> bind_required(const char* name, Function& function) const {
    if (!bind(name, function)) return fail(std::string("fonction absente : ") + name);
    return {};
  }

  // Binds the module's interface version function `name` into `function` and checks that
  // it gives `expected`; error "fonction absente : …" or "version d'interface N au lieu de M".
  Result<void> bind_interface_version(const char* name, std::uint32_t (*&function)(),
                                      std::uint32_t expected) const;

 private:
  struct Close {
    void operator()(void* handle) const noexcept { dlclose(handle); }
  };
  explicit ModuleLibrary(void* handle) : handle_(handle) {}
  std::unique_ptr<void, Close> handle_;
};

// The program file's path as the system reports it (/proc/self/exe, never argv[0]), or
// none; and its canonical form, or none.
std::optional<std::filesystem::path> reported_program_path();
std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// For each program path given, <folder>/../lib/zephane/<kind> then <folder>/<kind>. A
// missing path adds nothing; no candidate is dropped as a duplicate.
std::vector<std::filesystem::path> module_folders_beside(
    std::string_view kind, const std::optional<std::filesystem::path>& canonical_program,
    const std::optional<std::filesystem::path>& reported_program);

// The same for the running program.
std::vector<std::filesystem::path> module_folders_of_program(std::string_view kind);

// Tries `file_name` in each folder in turn, skipping those that lack it, and answers the
// first that `load` accepts. Otherwise the error is the detail for the user: "bibliothèque
// introuvable dans l'application" when no folder held the file, else for each refused one
// "<folder> : <refusal> : <load's error>", joined by " ; ".
template <typename Module>
Result<Module> first_module_loaded(
    std::span<const std::filesystem::path> folders, std::string_view file_name,
    std::string_view refusal,
    const std::function<Result<Module>(const std::filesystem::path&)>& load);

// The detail from the failures of such a search.
std::string module_search_detail(const std::vector<std::string>& failures);
bool module_file_exists(const std::filesystem::path& file);

template <typename Module>
Result<Module> first_module_loaded(
    std::span<const std::filesystem::path> folders, std::string_view file_name,
    std::string_view refusal,
    const std::function<Result<Module>(const std::filesystem::path&)>& load) {
  std::vector<std::string> failures;
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path file = folder / file_name;
    if (!module_file_exists(file)) continue;
    Result<Module> module = load(file);
    if (module) return module;
    failures.push_back(folder.string() + " : " + std::string(refusal) + " : " + module.error());
  }
  return fail(module_search_detail(failures));
}

}  // namespace zephane
