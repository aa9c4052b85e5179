/* Rendering a page to an exact pixel size. MuPDF's page runner is rebuilt
 * here from its parts so that every content stream, those of annotations
 * included, goes through the run processor that keeps the deadline. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

static void run_annotation(fz_context *ctx, zpe_run *run, pdf_annot *annot, fz_device *dev,
                           fz_matrix ctm, fz_default_colorspaces *default_cs) {
  int flags = pdf_annot_flags(ctx, annot);
  if (flags & (PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW)) return;
  pdf_processor *proc = NULL;
  fz_var(proc);
  /* Appearances the engine made for the annotation live in its local xref. */
  pdf_annot_push_local_xref(ctx, annot);
  fz_try(ctx) {
    proc = zpe_new_run_processor(ctx, dev, ctm, "View", default_cs);
    pdf_process_annot(ctx, proc, annot, &run->cookie);
    pdf_close_processor(ctx, proc);
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, proc);
    pdf_annot_pop_local_xref(ctx, annot);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static void draw_page(fz_context *ctx, zpe_run *run, zpe_document *document, pdf_page *page,
                      fz_device *dev, fz_matrix ctm, fz_rect area) {
  fz_default_colorspaces *default_cs = NULL;
  fz_var(default_cs);
  fz_try(ctx) {
    /* Widgets of a form may have no appearance yet. */
    pdf_update_page(ctx, page);
    default_cs = pdf_load_default_colorspaces(ctx, document->pdf, page);
    if (default_cs != NULL) fz_set_default_colorspaces(ctx, dev, default_cs);
    if (page->transparency) fz_begin_group(ctx, dev, area, NULL, 1, 0, 0, 1);
    zpe_run_contents(ctx, document, page, dev, ctm, "View", default_cs);
    if (page->transparency) fz_end_group(ctx, dev);
    for (pdf_annot *annot = pdf_first_annot(ctx, page); annot != NULL;
         annot = pdf_next_annot(ctx, annot)) {
      run_annotation(ctx, run, annot, dev, ctm, default_cs);
    }
    for (pdf_annot *widget = pdf_first_widget(ctx, page); widget != NULL;
         widget = pdf_next_widget(ctx, widget)) {
      run_annotation(ctx, run, widget, dev, ctm, default_cs);
    }
  }
  fz_always(ctx) { fz_drop_default_colorspaces(ctx, default_cs); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static zpe_bitmap *copy_bitmap(fz_context *ctx, fz_pixmap *pix, uint32_t width, uint32_t height) {
  zpe_bitmap *bitmap = malloc(sizeof *bitmap);
  uint8_t *pixels = malloc((size_t)width * height * 4);
  if (bitmap == NULL || pixels == NULL) {
    free(bitmap);
    free(pixels);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  const unsigned char *samples = fz_pixmap_samples(ctx, pix);
  size_t stride = (size_t)fz_pixmap_stride(ctx, pix);
  for (uint32_t row = 0; row < height; row++) {
    memcpy(pixels + (size_t)row * width * 4, samples + row * stride, (size_t)width * 4);
  }
  bitmap->width = width;
  bitmap->height = height;
  bitmap->stride = width * 4;
  bitmap->pixels = pixels;
  return bitmap;
}

zpe_status zpe_render_page(zpe_engine *engine, zpe_document *document, int32_t page,
                           uint32_t width, uint32_t height, zpe_bitmap **out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  zpe_clear_error(engine);
  if (width == 0 || height == 0 || width > ZPE_MAX_RENDER_SIDE || height > ZPE_MAX_RENDER_SIDE ||
      (uint64_t)width * height > ZPE_MAX_RENDER_PIXELS) {
    return zpe_fail(engine, ZPE_ERR_ARGUMENT, "bitmap size out of range");
  }
  zpe_status checked = zpe_enter_page(engine, document, page);
  if (checked != ZPE_OK) return checked;
  fz_context *ctx = engine->ctx;
  zpe_run run;
  pdf_page *loaded = NULL;
  fz_pixmap *pix = NULL;
  fz_device *dev = NULL;
  zpe_bitmap *bitmap = NULL;
  zpe_status status = ZPE_OK;
  fz_var(loaded);
  fz_var(pix);
  fz_var(dev);
  fz_var(bitmap);
  fz_var(status);

  zpe_run_begin(engine, &run);
  fz_try(ctx) {
    loaded = zpe_load_page(ctx, document, page);
    fz_matrix user_to_device;
    fz_rect bounds = zpe_page_bounds(ctx, loaded, &user_to_device);
    float page_width = bounds.x1 - bounds.x0;
    float page_height = bounds.y1 - bounds.y0;
    if (!(page_width > 0) || !(page_height > 0)) fz_throw(ctx, FZ_ERROR_GENERIC, "empty page");
    fz_matrix ctm = fz_concat(fz_concat(user_to_device, fz_translate(-bounds.x0, -bounds.y0)),
                              fz_scale((float)width / page_width, (float)height / page_height));
    pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), (int)width, (int)height, NULL, 1);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    draw_page(ctx, &run, document, loaded, dev, ctm,
              fz_make_rect(0, 0, (float)width, (float)height));
    fz_close_device(ctx, dev);
    bitmap = copy_bitmap(ctx, pix, width, height);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, (fz_page *)loaded);
  }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_PAGE); }
  zpe_run_end(engine);
  if (status == ZPE_OK) *out = bitmap;
  return status;
}

void zpe_bitmap_free(zpe_engine *engine, zpe_bitmap *bitmap) {
  (void)engine;
  if (bitmap == NULL) return;
  free(bitmap->pixels);
  free(bitmap);
}
