#ifndef ZEPHANE_PDF_ENGINE_SEPARATIONS_H
#define ZEPHANE_PDF_ENGINE_SEPARATIONS_H

/* What the text layer generates between the characters of a page, in
   content order (separations.c). */

#include <stddef.h>
#include <stdint.h>

#include "engine_abi.h"

typedef struct zpe_raw_char {
  zpe_char out;
  float end[2]; /* pen position after the character */
  float dir[2]; /* unit baseline direction */
} zpe_raw_char;

typedef enum {
  ZPE_SEPARATE_NONE,
  ZPE_SEPARATE_SPACE, /* a word gap on the line */
  ZPE_SEPARATE_LINE,  /* a line's end that ends its paragraph, or any other line change */
  ZPE_SEPARATE_WRAP   /* the wrap of a paragraph's line onto the next one */
} zpe_separation;

int zpe_is_white_space(uint32_t c);

/* The separation before each character (none before the first); NULL when
   memory runs out. Freed with free(). */
uint8_t *zpe_separations(const zpe_raw_char *chars, size_t count);

#endif
