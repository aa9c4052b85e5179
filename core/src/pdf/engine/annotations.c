/* Removing the annotations of a page. */

#include "internal.h"

/* Every entry of /Annots goes, whatever its subtype: MuPDF's own annotation
   lists leave links and pop-ups out, the page dictionary does not. */
static uint32_t drop_annotations(fz_context *ctx, pdf_obj *page) {
  pdf_obj *annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  uint32_t count = 0;
  if (pdf_is_array(ctx, annots)) {
    for (int i = 0; i < pdf_array_len(ctx, annots); i++) {
      if (pdf_is_dict(ctx, pdf_array_get(ctx, annots, i))) count++;
    }
  } else if (pdf_is_dict(ctx, annots)) {
    count = 1;
  }
  pdf_dict_del(ctx, page, PDF_NAME(Annots));
  return count;
}

zpe_status zpe_remove_annotations(zpe_engine *engine, zpe_document *document, int32_t page,
                                  uint32_t *removed) {
  if (engine == NULL || document == NULL || removed == NULL) return ZPE_ERR_ARGUMENT;
  *removed = 0;
  zpe_begin(engine);
  zpe_status status = zpe_enter_page(engine, document, page);
  if (status != ZPE_OK) return zpe_end(engine, status);
  fz_context *ctx = engine->ctx;
  uint32_t count = 0;
  fz_var(count);
  fz_var(status);
  fz_try(ctx) { count = drop_annotations(ctx, zpe_page_object(ctx, document, page)); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_PAGE); }
  status = zpe_end(engine, status);
  if (status == ZPE_OK) *removed = count;
  return status;
}
