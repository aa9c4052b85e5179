#pragma once

// The last steps of every PDF the writers produce: the pages copied into a new
// document, which is saved whole.

#include <string>

#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::pdf::detail {

// The bytes of a new document holding a copy of the first `count` pages of `source` and
// nothing else of it. Errors: engine_step_error's for "Nouveau document", "Copie des pages"
// or "Enregistrement".
Result<std::string> saved_copy_of_pages(PdfEngine& engine, const PdfDocument& source,
                                        std::size_t count);

}  // namespace zephane::pdf::detail
