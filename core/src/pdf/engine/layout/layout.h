#ifndef ZEPHANE_PDF_LAYOUT_LAYOUT_H
#define ZEPHANE_PDF_LAYOUT_LAYOUT_H

/* Reading a page as a person does: its regions (columns, a table's cells
   and rows) from the page's own evidence, each read as one flow, and the
   lines that wrap inside them. Pure geometry over placed characters and
   drawn shapes; it calls nothing of the PDF library. */

#include <stddef.h>
#include <stdint.h>

#include "separations.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A box on the displayed page: (left, bottom, right, top). */
typedef struct zpe_rule {
  float box[4];
} zpe_rule;

/* What the page shows besides its characters. */
typedef struct zpe_page_shapes {
  const zpe_rule *rules; /* lines and thin filled rectangles: cells' borders, rules */
  size_t rule_count;
  const zpe_rule *bands; /* filled areas: a table's zebra rows, shaded cells */
  size_t band_count;
  float page[2]; /* the displayed page's width and height; 0 when not known */
  /* The characters come in the order the page drew them, which tells how
     its author went through a table: row by row, or column by column. */
  int drawn_order;
} zpe_page_shapes;

/* Reads the characters [0, count), whose separations the gap rule gave
   (none, a space or a line before each), region by region: order[k]
   receives the k-th character so read, and separations[i] what comes
   before character i in that order. A gap on a line between two regions
   becomes a line's end; a line's end becomes a wrap (ZPE_SEPARATE_WRAP or
   ZPE_SEPARATE_JOIN) where the line continues onto the next one inside its
   region. `shapes` may be NULL. 0 when memory runs out. */
int zpe_read_regions(const zpe_raw_char *chars, size_t count, uint8_t *separations,
                     const zpe_page_shapes *shapes, size_t *order);

#ifdef __cplusplus
}
#endif

#endif
