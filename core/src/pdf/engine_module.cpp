#include "pdf/engine_module.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace zephane::pdf {

namespace {

struct DlClose {
  void operator()(void* handle) const noexcept { dlclose(handle); }
};
using ModuleHandle = std::unique_ptr<void, DlClose>;

std::string last_dl_error() {
  const char* error = dlerror();
  return error != nullptr ? error : "erreur inconnue";
}

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
  void* address = dlsym(handle, name);
  if (address == nullptr) return false;
  static_assert(sizeof address == sizeof function);
  std::memcpy(&function, &address, sizeof function);
  return true;
}

}  // namespace

Result<std::shared_ptr<const EngineModule>> EngineModule::load(const std::filesystem::path& file) {
  ModuleHandle handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) return fail("dlopen : " + last_dl_error());

  EngineApi api;
  if (!bind(handle.get(), "zpe_interface_version", api.interface_version)) {
    return fail("fonction absente : zpe_interface_version");
  }
  const std::uint32_t version = api.interface_version();
  if (version != ZPE_INTERFACE_VERSION) {
    return fail("version d'interface " + std::to_string(version) + " au lieu de " +
                std::to_string(ZPE_INTERFACE_VERSION));
  }
#define ZEPHANE_ENGINE_BIND(name)                    \
  if (!bind(handle.get(), "zpe_" #name, api.name)) { \
    return fail("fonction absente : zpe_" #name);    \
  }
  ZPE_FUNCTIONS(ZEPHANE_ENGINE_BIND)
#undef ZEPHANE_ENGINE_BIND

  return std::shared_ptr<const EngineModule>(new EngineModule(handle.release(), api));
}

EngineModule::~EngineModule() { dlclose(handle_); }

}  // namespace zephane::pdf
