#ifndef ZEPHANE_PDF_ENGINE_GLYPH_MATCH_H
#define ZEPHANE_PDF_ENGINE_GLYPH_MATCH_H

/* Which glyphs an edit drops.
 *
 * A rewrite numbers the glyphs it meets as the text layer does, and drops a
 * glyph asked for when the glyph of its number shows its character at its
 * origin. Some content is read by the text layer but not rewritten (text in
 * a tiling pattern, for example), so numbers can drift apart: the first
 * pass then logs every glyph it met, and the glyphs it missed are looked for
 * by character and place, the nearest in number, for a second pass.
 *
 * A glyph of a tiling pattern shows in every cell: the text layer reads it in
 * one of them, the rewrite meets it in the cell at the pattern's origin, so
 * for it places match one cell apart. */

#include <stddef.h>
#include <stdint.h>

#include "internal.h"

/* The cells of a tiling pattern: the displayed page to pattern space, and
   the steps between cells there. */
typedef struct zpe_lattice {
  fz_matrix to_pattern;
  float xstep, ystep;
  float tolerance; /* in pattern space */
} zpe_lattice;

typedef struct zpe_glyph_seen {
  uint32_t code_point;
  fz_point origin;
  int in_pattern; /* its place matches one cell of `lattice` apart */
  zpe_lattice lattice;
} zpe_glyph_seen;

typedef struct zpe_glyph_matcher {
  const zpe_glyph_ref *refs; /* ascending glyph numbers */
  size_t ref_count;
  uint8_t *removed; /* one per ref */
  uint32_t next_glyph;
  size_t next_ref;
  zpe_glyph_seen *seen; /* first pass: every glyph met */
  size_t seen_count, seen_capacity;
  uint8_t *plan; /* second pass: one per glyph number, 1 to drop */
  size_t plan_size;
} zpe_glyph_matcher;

/* Whether to drop the next glyph, which shows `code_point` at `origin` (on
   the displayed page), in the cells of `lattice` when it is not NULL. Throws. */
int zpe_glyph_decide(fz_context *ctx, zpe_glyph_matcher *m, uint32_t code_point, fz_point origin,
                     const zpe_lattice *lattice);

/* The lattice of a tiling pattern whose space `pattern_to_page` takes to the
   displayed page. */
zpe_lattice zpe_pattern_lattice(fz_matrix pattern_to_page, float xstep, float ystep);

int zpe_glyph_all_found(const zpe_glyph_matcher *m);

/* After a first pass: plans a second one that also drops the glyphs missed
   there, found by character and place. 0 when none is found. Throws. */
int zpe_glyph_plan_second_pass(fz_context *ctx, zpe_glyph_matcher *m);

void zpe_glyph_matcher_free(zpe_glyph_matcher *m);

#endif
