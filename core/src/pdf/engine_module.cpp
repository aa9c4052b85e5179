#include "pdf/engine_module.h"

#include <string>

namespace zephane::pdf {

Result<std::shared_ptr<const EngineModule>> EngineModule::load(const std::filesystem::path& file) {
  Result<ModuleLibrary> library = ModuleLibrary::open(file);
  if (!library) return fail(std::move(library).error());

  EngineApi api;
  if (!library->bind("zpe_interface_version", api.interface_version)) {
    return fail("fonction absente : zpe_interface_version");
  }
  const std::uint32_t version = api.interface_version();
  if (version != ZPE_INTERFACE_VERSION) {
    return fail("version d'interface " + std::to_string(version) + " au lieu de " +
                std::to_string(ZPE_INTERFACE_VERSION));
  }
#define ZEPHANE_ENGINE_BIND(name)                 \
  if (!library->bind("zpe_" #name, api.name)) {   \
    return fail("fonction absente : zpe_" #name); \
  }
  ZPE_FUNCTIONS(ZEPHANE_ENGINE_BIND)
#undef ZEPHANE_ENGINE_BIND

  return std::shared_ptr<const EngineModule>(new EngineModule(std::move(*library), api));
}

}  // namespace zephane::pdf
