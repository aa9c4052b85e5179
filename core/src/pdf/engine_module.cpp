/*
 * Opens the engine's library and resolves its functions into a table kept beside the library,
 * since the pointers hold only while it stays loaded. The version is checked first, so a module
 * with another interface is refused for that and not for some function it lacks.
 */
#include "pdf/engine_module.h"

#include <string>

namespace zephane::pdf {

Result<std::shared_ptr<const EngineModule>> EngineModule::load(const std::filesystem::path& file) {
  Result<ModuleLibrary> library = ModuleLibrary::open(file);
  if (!library) return fail(std::move(library).error());

  EngineApi api;
  if (Result<void> version = library->bind_interface_version(
          "zpe_interface_version", api.interface_version, ZPE_INTERFACE_VERSION);
      !version) {
    return fail(std::move(version).error());
  }
// For `engine_free` this looks up "zpe_engine_free" and fills `api.engine_free`; the first name
// that fails ends the load.
#define ZEPHANE_ENGINE_BIND(name)                                                    \
  if (Result<void> bound = library->bind_required("zpe_" #name, api.name); !bound) { \
    return fail(std::move(bound).error());                                           \
  }
  ZPE_FUNCTIONS(ZEPHANE_ENGINE_BIND)
#undef ZEPHANE_ENGINE_BIND

  return std::shared_ptr<const EngineModule>(new EngineModule(std::move(*library), api));
}

}  // namespace zephane::pdf
