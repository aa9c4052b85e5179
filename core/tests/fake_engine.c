/* An engine module made of stubs, for the loader's refusals. Every stub
   answers FAKE_MODULE_VERSION, so zpe_interface_version tells the version the
   build asks for; renaming one function by a definition leaves it missing. */

#include "pdf/engine/engine_functions.h"

#define FAKE_ENGINE_STUB(name) \
  __attribute__((visibility("default"))) unsigned zpe_##name(void) { return FAKE_MODULE_VERSION; }

ZPE_FUNCTIONS(FAKE_ENGINE_STUB)
