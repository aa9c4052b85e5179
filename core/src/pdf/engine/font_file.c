/* Text in a TrueType font file: the glyph numbers a Type0 font with
 * Identity-H encoding shows, and their advance. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

typedef struct glyph_run_storage {
  zpe_glyph_run run; /* first, so the run's address is the storage's */
  uint16_t *glyphs;
} glyph_run_storage;

static void free_glyph_storage(glyph_run_storage *storage) {
  if (storage == NULL) return;
  free(storage->glyphs);
  free(storage);
}

/* `text` ends with a NUL, so a sequence cut short at its end stops there. */
static void encode_text(fz_context *ctx, fz_font *font, const char *text, glyph_run_storage *out) {
  size_t count = 0;
  float advance = 0;
  uint32_t missing = 0;
  while (*text != '\0') {
    int rune = 0;
    text += fz_chartorune(&rune, text);
    int gid = fz_encode_character(ctx, font, rune);
    if (gid <= 0 || gid > 0xFFFF) {
      missing++;
      gid = 0;
    }
    out->glyphs[count++] = (uint16_t)gid;
    advance += fz_advance_glyph(ctx, font, gid, 0);
  }
  out->run.count = count;
  out->run.glyphs = out->glyphs;
  out->run.width = advance;
  out->run.missing = missing;
}

zpe_status zpe_font_glyphs(zpe_engine *engine, const char *font_file, const char *text,
                           size_t text_size, float size, zpe_glyph_run **out) {
  if (engine == NULL || font_file == NULL || (text == NULL && text_size > 0) || out == NULL) {
    return ZPE_ERR_ARGUMENT;
  }
  *out = NULL;
  zpe_begin(engine);
  glyph_run_storage *storage = calloc(1, sizeof *storage);
  char *copy = malloc(text_size + 1);
  /* At most one glyph a byte. */
  if (storage != NULL) storage->glyphs = malloc((text_size + 1) * sizeof *storage->glyphs);
  if (storage == NULL || copy == NULL || storage->glyphs == NULL) {
    free(copy);
    free_glyph_storage(storage);
    return zpe_end(engine, zpe_fail(engine, ZPE_ERR_MEMORY, "out of memory"));
  }
  if (text_size > 0) memcpy(copy, text, text_size);
  copy[text_size] = '\0';

  fz_context *ctx = engine->ctx;
  fz_font *font = NULL;
  zpe_status status = ZPE_OK;
  fz_var(font);
  fz_var(status);
  fz_try(ctx) {
    font = fz_new_font_from_file(ctx, NULL, font_file, 0, 0);
    encode_text(ctx, font, copy, storage);
  }
  fz_always(ctx) { fz_drop_font(ctx, font); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_ARGUMENT); }
  free(copy);
  status = zpe_end(engine, status);
  if (status != ZPE_OK) {
    free_glyph_storage(storage);
    return status;
  }
  storage->run.width *= size;
  *out = &storage->run;
  return ZPE_OK;
}

void zpe_glyph_run_free(zpe_engine *engine, zpe_glyph_run *run) {
  (void)engine;
  free_glyph_storage((glyph_run_storage *)run);
}
