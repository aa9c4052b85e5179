/* Pages and their geometry. */

#include "internal.h"

zpe_status zpe_enter_page(zpe_engine *engine, zpe_document *document, int32_t page) {
  int32_t count = 0;
  zpe_status status = zpe_page_count(engine, document, &count);
  if (status != ZPE_OK) return status;
  if (page < 0 || page >= count) return zpe_fail(engine, ZPE_ERR_ARGUMENT, "page out of range");
  return ZPE_OK;
}

pdf_page *zpe_load_page(fz_context *ctx, zpe_document *document, int32_t page) {
  if (page < 0 || page >= pdf_count_pages(ctx, document->pdf)) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "page %d out of range", (int)page);
  }
  return pdf_load_page(ctx, document->pdf, page);
}

fz_rect zpe_page_bounds(fz_context *ctx, pdf_page *page, fz_matrix *user_to_device) {
  fz_rect box;
  pdf_page_transform(ctx, page, &box, user_to_device);
  return fz_transform_rect(box, *user_to_device);
}

fz_matrix zpe_device_to_displayed(fz_rect bounds) {
  /* x' = x - x0, y' = y1 - y */
  return fz_make_matrix(1, 0, 0, -1, -bounds.x0, bounds.y1);
}

fz_matrix zpe_user_to_displayed(fz_context *ctx, pdf_page *page, fz_rect *bounds) {
  fz_matrix user_to_device;
  *bounds = zpe_page_bounds(ctx, page, &user_to_device);
  return fz_concat(user_to_device, zpe_device_to_displayed(*bounds));
}
