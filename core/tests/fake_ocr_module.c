/* An OCR module made of stubs, for the loader's refusals. Every stub answers
   FAKE_MODULE_VERSION, so zoc_interface_version tells the version the build asks
   for; renaming one function by a definition leaves it missing. */

#include "image/module/ocr_functions.h"

#define FAKE_OCR_STUB(name) \
  __attribute__((visibility("default"))) unsigned zoc_##name(void) { return FAKE_MODULE_VERSION; }

ZOC_FUNCTIONS(FAKE_OCR_STUB)
