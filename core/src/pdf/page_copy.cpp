/*
 * Builds a new document through the engine, appends the leading pages of the source and returns
 * the saved bytes; the first step to fail ends the work, its error tagged with that step.
 */
#include "pdf/page_copy.h"

#include "zephane/pdf/step_error.h"

namespace zephane::pdf::detail {

Result<std::string> saved_copy_of_pages(PdfEngine& engine, const PdfDocument& source,
                                        std::size_t count) {
  Result<PdfDocument> copy = engine.new_document();
  if (!copy) return fail(engine_step_error(step::new_document, copy.error()));
  if (Result<void> copied = copy->append_pages_of(source, count); !copied) {
    return fail(engine_step_error(step::page_copy, copied.error()));
  }
  Result<std::string> saved = copy->save();
  if (!saved) return fail(engine_step_error(step::saving, saved.error()));
  return saved;
}

}  // namespace zephane::pdf::detail
