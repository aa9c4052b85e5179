#pragma once

// The engine module file, opened with dlopen and bound function by function.

#include <filesystem>
#include <memory>

#include "base/module_library.h"
#include "pdf/engine/engine_abi.h"
#include "zephane/result.h"

namespace zephane::pdf {

// One pointer per function of the engine's interface, named as it is.
struct EngineApi {
#define ZEPHANE_ENGINE_MEMBER(name) decltype(&zpe_##name) name = nullptr;
  ZPE_FUNCTIONS(ZEPHANE_ENGINE_MEMBER)
#undef ZEPHANE_ENGINE_MEMBER
};

class EngineModule {
 public:
  // Opens the file (RTLD_NOW | RTLD_LOCAL), checks the interface version and
  // binds every function; a module lacking one is refused. The error is a
  // diagnostic: what failed, with the system's text or the function's name.
  static Result<std::shared_ptr<const EngineModule>> load(const std::filesystem::path& file);

  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  const EngineApi& api() const { return api_; }

 private:
  EngineModule(ModuleLibrary library, const EngineApi& api)
      : library_(std::move(library)), api_(api) {}

  ModuleLibrary library_;
  EngineApi api_;
};

}  // namespace zephane::pdf
