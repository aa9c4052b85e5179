/* Saving a document whole, as every PDF the program produces is saved. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

fz_buffer *zpe_save_pdf(fz_context *ctx, pdf_document *pdf) {
  fz_buffer *buffer = NULL;
  fz_output *out = NULL;
  fz_var(buffer);
  fz_var(out);
  fz_try(ctx) {
    pdf_write_options options = pdf_default_write_options;
    options.do_incremental = 0;
    /* Level 2 after our own merge of equal objects writes what level 3
       writes, without its comparison of every pair of objects. */
    zpe_merge_duplicates(ctx, pdf);
    options.do_garbage = 2;
    options.do_compress = 1;
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    pdf->version = 17;
    buffer = fz_new_buffer(ctx, 8192);
    out = fz_new_output_with_buffer(ctx, buffer);
    pdf_write_document(ctx, pdf, out, &options);
    fz_close_output(ctx, out);
    zpe_stop_if_timed_out(ctx);
  }
  fz_always(ctx) { fz_drop_output(ctx, out); }
  fz_catch(ctx) {
    fz_drop_buffer(ctx, buffer);
    fz_rethrow(ctx);
  }
  return buffer;
}

zpe_bytes *zpe_bytes_from_buffer(fz_context *ctx, fz_buffer *buffer) {
  unsigned char *data = NULL;
  size_t size = fz_buffer_storage(ctx, buffer, &data);
  zpe_bytes *bytes = malloc(sizeof *bytes);
  uint8_t *copy = malloc(size > 0 ? size : 1);
  if (bytes == NULL || copy == NULL) {
    free(bytes);
    free(copy);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  if (size > 0) memcpy(copy, data, size);
  bytes->size = size;
  bytes->data = copy;
  return bytes;
}

zpe_bytes *zpe_save_to_bytes(fz_context *ctx, pdf_document *pdf) {
  fz_buffer *saved = zpe_save_pdf(ctx, pdf);
  zpe_bytes *bytes = NULL;
  fz_try(ctx) { bytes = zpe_bytes_from_buffer(ctx, saved); }
  fz_always(ctx) { fz_drop_buffer(ctx, saved); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return bytes;
}

zpe_status zpe_save(zpe_engine *engine, zpe_document *document, zpe_bytes **out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  zpe_begin(engine);
  fz_context *ctx = engine->ctx;
  zpe_bytes *bytes = NULL;
  zpe_status status = ZPE_OK;
  fz_var(bytes);
  fz_var(status);
  fz_try(ctx) { bytes = zpe_save_to_bytes(ctx, document->pdf); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_INTERNAL); }
  status = zpe_end(engine, status);
  if (status == ZPE_OK) {
    *out = bytes;
  } else {
    zpe_bytes_free(engine, bytes);
  }
  return status;
}

void zpe_bytes_free(zpe_engine *engine, zpe_bytes *bytes) {
  (void)engine;
  if (bytes == NULL) return;
  free(bytes->data);
  free(bytes);
}
