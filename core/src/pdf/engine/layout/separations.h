#ifndef ZEPHANE_PDF_LAYOUT_SEPARATIONS_H
#define ZEPHANE_PDF_LAYOUT_SEPARATIONS_H

/* What the text layer generates between the characters of a page, in
   content order: the gap rule (separations.c); the regions and wraps are
   read from it (layout.h). */

#include <stddef.h>
#include <stdint.h>

#include "engine_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zpe_raw_char {
  zpe_char out;
  float end[2]; /* pen position after the character */
  float dir[2]; /* unit baseline direction */
  /* 1 + the index, among the page's marks (letters.h), of the first glyph
     drawn as part of this character (its accent); 0 for none. A mark's own
     `mark` chains the next one. */
  uint32_t mark;
} zpe_raw_char;

typedef enum {
  ZPE_SEPARATE_NONE,
  ZPE_SEPARATE_SPACE, /* a word gap on the line */
  ZPE_SEPARATE_LINE,  /* a line's end that ends its paragraph, or any other line change */
  ZPE_SEPARATE_WRAP,  /* the wrap of a paragraph's line onto the next one: a space */
  ZPE_SEPARATE_JOIN   /* such a wrap after a hyphen or inside a word: nothing */
} zpe_separation;

/* Unicode's white space; inline, as every pass over a page's characters asks it of each. */
static inline int zpe_is_white_space(uint32_t c) {
  if (c > 0x20 && c < 0x85) return 0;
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/* The separation the gap rule gives before each character (none before the
   first): a space or a line's end; NULL when memory runs out. Freed with
   free(). */
uint8_t *zpe_gap_separations(const zpe_raw_char *chars, size_t count);

#ifdef __cplusplus
}
#endif

#endif
