/* Rendering a page to an exact pixel size. MuPDF's page runner is rebuilt
 * here from its parts so that every content stream, those of annotations
 * included, goes through the run processor that keeps the deadline. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

static void run_annotation(fz_context *ctx, zpe_run *run, pdf_annot *annot, fz_device *dev,
                           fz_matrix ctm, fz_default_colorspaces *default_cs) {
  int flags = pdf_annot_flags(ctx, annot);
  /* Leaving before the local xref is pushed means no pop is owed here. */
  if (flags & (PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW)) return;
  pdf_processor *proc = NULL;
  fz_var(proc);
  /* Appearances the engine made for the annotation live in its local xref. */
  pdf_annot_push_local_xref(ctx, annot);
  fz_try(ctx) {
    proc = zpe_new_run_processor(ctx, dev, ctm, "View", default_cs);
    pdf_process_annot(ctx, proc, annot, &run->cookie);
    /* Closing finishes the processor's work and can throw, so it belongs in the try block; the
       drop below also runs for a processor that was never closed. */
    pdf_close_processor(ctx, proc);
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, proc);
    /* Pops on success and on failure alike, or later lookups would still go through this
       annotation's xref. */
    pdf_annot_pop_local_xref(ctx, annot);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

/* Paints in stacking order: page contents first, then annotations, then widgets, so that each lies
   over what came before. All of them share the page's default colour spaces, which are dropped
   here even when drawing throws. */
static void draw_page(fz_context *ctx, zpe_run *run, zpe_document *document, pdf_page *page,
                      fz_device *dev, fz_matrix ctm, fz_rect area) {
  fz_default_colorspaces *default_cs = NULL;
  fz_var(default_cs);
  fz_try(ctx) {
    /* Widgets of a form may have no appearance yet. */
    pdf_update_page(ctx, page);
    default_cs = pdf_load_default_colorspaces(ctx, document->pdf, page);
    if (default_cs != NULL) fz_set_default_colorspaces(ctx, dev, default_cs);
    /* An isolated, non-knockout group with normal blending and full opacity. It is ended before
       the annotations run, so they are painted onto the finished page and not inside its group.
       The area is in device pixels, like the output of ctm. */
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

/* Never returns NULL: a failed allocation frees whichever half succeeded and throws. The result
   comes from malloc, not from the context, and is released with zpe_bitmap_free. */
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
    /* Rows are copied one by one because the pixmap's stride need not equal width * 4, while the
       bitmap's rows are packed. Four bytes are three colour components and alpha. */
    memcpy(pixels + (size_t)row * width * 4, samples + row * stride, (size_t)width * 4);
  }
  bitmap->width = width;
  bitmap->height = height;
  bitmap->stride = width * 4;
  bitmap->pixels = pixels;
  return bitmap;
}

/* Carried through the three callbacks: the size is the input, start_render fills ctm and pix,
   finish_render fills bitmap. zpe_render_page releases pix and hands on or frees bitmap. */
typedef struct render_pass {
  uint32_t width, height;
  fz_matrix ctm;
  fz_pixmap *pix;
  zpe_bitmap *bitmap;
} render_pass;

static fz_device *start_render(fz_context *ctx, zpe_run *run, fz_rect bounds,
                               fz_matrix user_to_device, void *data) {
  (void)run;
  render_pass *pass = data;
  float page_width = bounds.x1 - bounds.x0;
  float page_height = bounds.y1 - bounds.y0;
  /* Written as negations so that a NaN size is refused too, before it becomes a divisor. */
  if (!(page_width > 0) || !(page_height > 0)) fz_throw(ctx, FZ_ERROR_GENERIC, "empty page");
  /* Moves the page's corner to the origin, then scales each axis on its own to fill the bitmap
     exactly. With x bounds 10 to 210 and a width of 400 the scale is 2, so x = 110 lands on pixel
     200. A size of other proportions stretches the page. */
  pass->ctm =
      fz_concat(fz_concat(user_to_device, fz_translate(-bounds.x0, -bounds.y0)),
                fz_scale((float)pass->width / page_width, (float)pass->height / page_height));
  /* Stored in the pass at once, so that zpe_render_page can drop it even if a later call throws. */
  pass->pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), (int)pass->width, (int)pass->height, NULL, 1);
  /* Sets colour and alpha alike, which gives an opaque white ground. */
  fz_clear_pixmap_with_value(ctx, pass->pix, 255);
  /* The device gets the identity because pass->ctm is already applied when the content is run. */
  return fz_new_draw_device(ctx, fz_identity, pass->pix);
}

static void draw_render(fz_context *ctx, zpe_run *run, zpe_document *document, pdf_page *page,
                        fz_device *dev, void *data) {
  const render_pass *pass = data;
  draw_page(ctx, run, document, page, dev, pass->ctm,
            fz_make_rect(0, 0, (float)pass->width, (float)pass->height));
}

static void finish_render(fz_context *ctx, zpe_run *run, fz_device *dev, void *data) {
  (void)run;
  (void)dev;
  render_pass *pass = data;
  pass->bitmap = copy_bitmap(ctx, pass->pix, pass->width, pass->height);
}

zpe_status zpe_render_page(zpe_engine *engine, zpe_document *document, int32_t page, uint32_t width,
                           uint32_t height, zpe_bitmap **out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  /* The product is taken in 64 bits; in 32 bits, 65536 by 65536 would wrap to 0 and pass the
     limit. */
  if (width == 0 || height == 0 || width > ZPE_MAX_RENDER_SIDE || height > ZPE_MAX_RENDER_SIDE ||
      (uint64_t)width * height > ZPE_MAX_RENDER_PIXELS) {
    return zpe_fail(engine, ZPE_ERR_ARGUMENT, "bitmap size out of range");
  }
  render_pass render = {width, height, fz_identity, NULL, NULL};
  const zpe_page_pass pass = {start_render, draw_render, finish_render, &render};
  zpe_status status = zpe_pass_page(engine, document, page, &pass);
  /* Reached whatever the status; pix is still NULL when the pass failed before creating it, and
     dropping NULL does nothing. */
  fz_drop_pixmap(engine->ctx, render.pix);
  if (status == ZPE_OK) {
    *out = render.bitmap;
  } else {
    /* A failed pass hands nothing out: *out stays NULL, and a bitmap already copied is freed here. */
    zpe_bitmap_free(engine, render.bitmap);
  }
  return status;
}

void zpe_bitmap_free(zpe_engine *engine, zpe_bitmap *bitmap) {
  (void)engine;
  if (bitmap == NULL) return;
  free(bitmap->pixels);
  free(bitmap);
}
