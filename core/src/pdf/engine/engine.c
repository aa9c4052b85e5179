/* The engine's context, its errors, and documents. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "internal.h"

uint32_t zpe_interface_version(void) { return ZPE_INTERFACE_VERSION; }

/* MuPDF prints the errors it recovers from and its warnings on standard
   error; the host reports failures through statuses and has no use for
   them. Warnings are counted, and the document being read is told of them:
   one while a document is read tells that what it holds was not as it
   should be. */
static void drop_message(void *user, const char *message) {
  (void)user;
  (void)message;
}

static void count_warning(void *user, const char *message) {
  (void)message;
  zpe_engine *engine = user;
  engine->warnings++;
  if (engine->document != NULL) engine->document->warned = 1;
}

zpe_status zpe_engine_new(zpe_engine **out) {
  if (out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  zpe_engine *engine = calloc(1, sizeof *engine);
  if (engine == NULL) return ZPE_ERR_MEMORY;
  engine->time_limit_ms = ZPE_DEFAULT_TIME_LIMIT_MS;
  engine->memory_limit = ZPE_DEFAULT_MEMORY_LIMIT;
  const fz_alloc_context alloc = zpe_allocator(engine);
  engine->ctx = fz_new_context(&alloc, NULL, FZ_STORE_DEFAULT);
  if (engine->ctx == NULL) {
    free(engine);
    return ZPE_ERR_MEMORY;
  }
  fz_set_user_context(engine->ctx, engine);
  fz_set_error_callback(engine->ctx, drop_message, NULL);
  fz_set_warning_callback(engine->ctx, count_warning, engine);
  *out = engine;
  return ZPE_OK;
}

void zpe_engine_free(zpe_engine *engine) {
  if (engine == NULL) return;
  fz_drop_context(engine->ctx);
  free(engine);
}

const char *zpe_last_error(const zpe_engine *engine) {
  return engine != NULL ? engine->last_error : "";
}

void zpe_set_time_limit(zpe_engine *engine, uint32_t milliseconds) {
  if (engine != NULL) engine->time_limit_ms = milliseconds;
}

void zpe_set_memory_limit(zpe_engine *engine, uint64_t bytes) {
  if (engine != NULL) engine->memory_limit = bytes < SIZE_MAX ? (size_t)bytes : SIZE_MAX;
}

zpe_status zpe_fail(zpe_engine *engine, zpe_status status, const char *message) {
  snprintf(engine->last_error, sizeof engine->last_error, "%s", message);
  return status;
}

zpe_status zpe_caught(zpe_engine *engine, zpe_status fallback) {
  fz_context *ctx = engine->ctx;
  int code = fz_caught(ctx);
  snprintf(engine->last_error, sizeof engine->last_error, "%s", fz_caught_message(ctx));
  if (engine->timed_out) return ZPE_ERR_TIMEOUT;
  if (code == FZ_ERROR_MEMORY || engine->refused_size != 0) return ZPE_ERR_MEMORY;
  return fallback;
}

int zpe_caught_fatal(fz_context *ctx) {
  zpe_engine *engine = fz_user_context(ctx);
  int code = fz_caught(ctx);
  return code == FZ_ERROR_MEMORY || code == FZ_ERROR_ABORT ||
         (engine != NULL && (engine->timed_out || engine->refused_size != 0));
}

/* MuPDF names no error kind for an encryption it cannot handle; its messages
   about one all speak of the crypt handler or filter. */
static zpe_status open_failure_kind(fz_context *ctx) {
  const char *message = fz_caught_message(ctx);
  if (strstr(message, "crypt") != NULL || strstr(message, "encrypt") != NULL) {
    return ZPE_ERR_SECURITY;
  }
  return ZPE_ERR_FORMAT;
}

/* The document's bytes, copied or read where they are. Throws. */
static fz_buffer *input_buffer(fz_context *ctx, const uint8_t *data, size_t size, int copied) {
  static const uint8_t empty = 0;
  if (data == NULL) data = &empty;
  return copied ? fz_new_buffer_from_copied_data(ctx, data, size)
                : fz_new_buffer_from_shared_data(ctx, data, size);
}

static zpe_status open_document(zpe_engine *engine, const uint8_t *data, size_t size, int copied,
                                zpe_document **out) {
  if (engine == NULL || out == NULL || (data == NULL && size > 0)) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  zpe_begin(engine);
  zpe_document *document = calloc(1, sizeof *document);
  if (document == NULL) return zpe_end(engine, zpe_fail(engine, ZPE_ERR_MEMORY, "out of memory"));

  fz_context *ctx = engine->ctx;
  zpe_status status = ZPE_OK;
  pdf_document *pdf = NULL;
  fz_buffer *buffer = NULL;
  fz_var(pdf);
  fz_var(buffer);
  fz_var(status);
  engine->document = document;
  fz_try(ctx) {
    buffer = input_buffer(ctx, data, size, copied);
    unsigned warnings_before = engine->warnings;
    pdf = zpe_read_document(ctx, buffer);
    int warned = engine->warnings != warnings_before;
    /* A reading that lost the encryption dictionary would not ask for the
       password its rebuilt table needs. */
    zpe_choose_reading(ctx, &pdf, buffer, warned);
    if (!zpe_opens_without_password(ctx, pdf)) {
      status = zpe_fail(engine, ZPE_ERR_PASSWORD, "password required");
    } else {
      zpe_mend_page_tree(ctx, pdf);
      document->pdf = pdf;
      zpe_load_page_map(ctx, document);
      zpe_stop_if_timed_out(ctx);
    }
  }
  fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
  fz_catch(ctx) { status = zpe_caught(engine, open_failure_kind(ctx)); }
  status = zpe_end(engine, status);
  if (status != ZPE_OK) {
    zpe_drop_page_map(ctx, document);
    pdf_drop_document(ctx, pdf);
    zpe_free_document(document);
    return status;
  }
  document->pdf = pdf;
  *out = document;
  return ZPE_OK;
}

zpe_status zpe_open(zpe_engine *engine, const uint8_t *data, size_t size, zpe_document **out) {
  return open_document(engine, data, size, 1, out);
}

zpe_status zpe_open_in_place(zpe_engine *engine, const uint8_t *data, size_t size,
                             zpe_document **out) {
  return open_document(engine, data, size, 0, out);
}

void zpe_close(zpe_engine *engine, zpe_document *document) {
  if (engine == NULL || document == NULL) return;
  zpe_drop_page_map(engine->ctx, document);
  pdf_drop_document(engine->ctx, document->pdf);
  zpe_free_document(document);
}

void zpe_free_document(zpe_document *document) {
  free(document->streams.by_number);
  free(document->fonts.by_number);
  free(document);
}

int32_t zpe_repaired(zpe_engine *engine, zpe_document *document) {
  if (engine == NULL || document == NULL) return 0;
  return pdf_was_repaired(engine->ctx, document->pdf) != 0;
}

int32_t zpe_warned(zpe_engine *engine, zpe_document *document) {
  if (engine == NULL || document == NULL) return 0;
  return document->warned != 0;
}

zpe_status zpe_page_count(zpe_engine *engine, zpe_document *document, int32_t *count) {
  if (engine == NULL || document == NULL || count == NULL) return ZPE_ERR_ARGUMENT;
  zpe_begin(engine);
  fz_context *ctx = engine->ctx;
  int pages = 0;
  zpe_status status = ZPE_OK;
  fz_var(pages);
  fz_var(status);
  fz_try(ctx) { pages = pdf_count_pages(ctx, document->pdf); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_FORMAT); }
  status = zpe_end(engine, status);
  *count = status == ZPE_OK ? pages : 0;
  return status;
}

void *zpe_grow(fz_context *ctx, void *items, size_t *capacity, size_t needed, size_t size) {
  if (needed <= *capacity) return items;
  size_t next = *capacity ? *capacity * 2 : 64;
  while (next < needed) next *= 2;
  void *grown = realloc(items, next * size);
  if (grown == NULL) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  *capacity = next;
  return grown;
}
