/* What a simple font's codes read as where its character map falls short:
 * the names its encoding's /Differences give its glyphs, read as
 * letters/tex_codes.c says. */

#include <stdlib.h>

#include "internal.h"
#include "letters.h"

/* The names /Differences gives each code; 0 when it has none. */
static int difference_names(fz_context *ctx, pdf_obj *dict, const char *names[256]) {
  pdf_obj *encoding = pdf_dict_get(ctx, dict, PDF_NAME(Encoding));
  pdf_obj *differences = pdf_dict_get(ctx, encoding, PDF_NAME(Differences));
  int count = pdf_array_len(ctx, differences);
  int code = 0, named = 0;
  for (int k = 0; k < count; k++) {
    pdf_obj *item = pdf_array_get(ctx, differences, k);
    if (pdf_is_int(ctx, item)) {
      code = pdf_to_int(ctx, item);
    } else if (pdf_is_name(ctx, item)) {
      if (code >= 0 && code < 256) {
        names[code] = pdf_to_name(ctx, item);
        named = 1;
      }
      code++;
    }
  }
  return named;
}

const uint32_t **zpe_font_letters(fz_context *ctx, pdf_obj *dict) {
  const char *names[256] = {NULL};
  if (dict == NULL || !difference_names(ctx, dict, names)) return NULL;
  int type3 = pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Type3));
  zpe_code_reading reading = zpe_code_reading_of(names, type3);
  const uint32_t **letters = NULL;
  for (unsigned code = 0; code < 256; code++) {
    const uint32_t *read = zpe_code_letters(reading, code, names[code]);
    if (read == NULL) continue;
    if (letters == NULL) {
      letters = calloc(256, sizeof *letters);
      if (letters == NULL) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
    }
    letters[code] = read;
  }
  return letters;
}
