/* Measuring text in a standard font. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

/* `text` ends with a NUL, so a sequence cut short at its end stops there. */
static float advance_of(fz_context *ctx, const char *name, const char *text) {
  fz_font *font = fz_new_base14_font(ctx, name);
  float width = 0;
  fz_var(width);
  fz_try(ctx) {
    for (const char *next = text; *next != '\0';) {
      int rune = 0;
      next += fz_chartorune(&rune, next);
      width += fz_advance_glyph(ctx, font, fz_encode_character(ctx, font, rune), 0);
    }
  }
  fz_always(ctx) { fz_drop_font(ctx, font); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return width;
}

zpe_status zpe_text_width(zpe_engine *engine, const char *font, const char *text, size_t text_size,
                          float size, float *width) {
  if (engine == NULL || font == NULL || (text == NULL && text_size > 0) || width == NULL) {
    return ZPE_ERR_ARGUMENT;
  }
  *width = 0;
  zpe_begin(engine);
  char *copy = malloc(text_size + 1);
  if (copy == NULL) return zpe_end(engine, zpe_fail(engine, ZPE_ERR_MEMORY, "out of memory"));
  if (text_size > 0) memcpy(copy, text, text_size);
  copy[text_size] = '\0';
  fz_context *ctx = engine->ctx;
  float advance = 0;
  zpe_status status = ZPE_OK;
  fz_var(advance);
  fz_var(status);
  fz_try(ctx) { advance = advance_of(ctx, font, copy); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_ARGUMENT); }
  free(copy);
  status = zpe_end(engine, status);
  if (status == ZPE_OK) *width = advance * size;
  return status;
}
