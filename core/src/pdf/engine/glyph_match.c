/* Which glyphs an edit drops (glyph_match.h). */

#include "glyph_match.h"

#include <math.h>
#include <stdlib.h>

/* How far, in points, a glyph may lie from the origin the text layer gave it
   and still be that glyph. */
#define GLYPH_TOLERANCE 0.5f

static uint32_t scalar_or_replacement(uint32_t c) {
  return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0xFFFD : c;
}

zpe_lattice zpe_pattern_lattice(fz_matrix pattern_to_page, float xstep, float ystep) {
  zpe_lattice lattice = {fz_invert_matrix(pattern_to_page), xstep, ystep, GLYPH_TOLERANCE};
  float scale = fz_matrix_expansion(pattern_to_page);
  if (scale > 0) lattice.tolerance = GLYPH_TOLERANCE / scale;
  return lattice;
}

/* Whether `d` is within tolerance of a whole number of steps. */
static int on_step(float d, float step, float tolerance) {
  float cells = step != 0 ? roundf(d / step) : 0;
  return fabsf(d - cells * step) <= tolerance;
}

static int at_place(const zpe_glyph_ref *ref, fz_point origin, const zpe_lattice *lattice) {
  if (lattice == NULL) {
    return fabsf(origin.x - ref->origin[0]) <= GLYPH_TOLERANCE &&
           fabsf(origin.y - ref->origin[1]) <= GLYPH_TOLERANCE;
  }
  fz_point asked = fz_transform_point_xy(ref->origin[0], ref->origin[1], lattice->to_pattern);
  fz_point met = fz_transform_point(origin, lattice->to_pattern);
  return on_step(asked.x - met.x, lattice->xstep, lattice->tolerance) &&
         on_step(asked.y - met.y, lattice->ystep, lattice->tolerance);
}

static int shows(const zpe_glyph_ref *ref, uint32_t code_point, fz_point origin,
                 const zpe_lattice *lattice) {
  return scalar_or_replacement(ref->code_point) == scalar_or_replacement(code_point) &&
         at_place(ref, origin, lattice);
}

static int seen_shows(const zpe_glyph_ref *ref, const zpe_glyph_seen *seen) {
  return shows(ref, seen->code_point, seen->origin, seen->in_pattern ? &seen->lattice : NULL);
}

static void log_seen(fz_context *ctx, zpe_glyph_matcher *m, uint32_t code_point, fz_point origin,
                     const zpe_lattice *lattice) {
  /* Every glyph of the page comes here: the list grows only when full. */
  if (m->seen_count == m->seen_capacity) {
    m->seen = zpe_grow(ctx, m->seen, &m->seen_capacity, m->seen_count + 1, sizeof *m->seen);
  }
  zpe_glyph_seen *seen = &m->seen[m->seen_count++];
  seen->code_point = code_point;
  seen->origin = origin;
  seen->in_pattern = lattice != NULL;
  if (lattice != NULL) seen->lattice = *lattice;
}

int zpe_glyph_decide(fz_context *ctx, zpe_glyph_matcher *m, uint32_t code_point, fz_point origin,
                     const zpe_lattice *lattice) {
  uint32_t glyph = m->next_glyph++;
  if (m->plan != NULL) return glyph < m->plan_size && m->plan[glyph];
  log_seen(ctx, m, code_point, origin, lattice);
  while (m->next_ref < m->ref_count && m->refs[m->next_ref].glyph < glyph) m->next_ref++;
  if (m->next_ref >= m->ref_count || m->refs[m->next_ref].glyph != glyph) return 0;
  if (!shows(&m->refs[m->next_ref], code_point, origin, lattice)) return 0;
  m->removed[m->next_ref] = 1;
  return 1;
}

int zpe_glyph_all_found(const zpe_glyph_matcher *m) {
  for (size_t i = 0; i < m->ref_count; i++) {
    if (!m->removed[i]) return 0;
  }
  return 1;
}

static uint32_t distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

/* The glyphs met, by the x of their origin, to find those near a place. */
typedef struct by_x {
  float x;
  uint32_t glyph;
} by_x;

static int compare_x(const void *a, const void *b) {
  float xa = ((const by_x *)a)->x, xb = ((const by_x *)b)->x;
  return (xa > xb) - (xa < xb);
}

/* Whether glyph `n` shows what `ref` asks for, is not yet planned, and is nearer in
   number than `best` (seen_count for none). A pattern's glyph shows in every cell,
   so several asked for may be that one glyph. */
static int better(const zpe_glyph_matcher *m, const zpe_glyph_ref *ref, size_t n, size_t best) {
  if ((m->plan[n] && !m->seen[n].in_pattern) || !seen_shows(ref, &m->seen[n])) return 0;
  return best == m->seen_count ||
         distance((uint32_t)n, ref->glyph) < distance((uint32_t)best, ref->glyph);
}

/* The glyph met that shows what `ref` asks for, not yet planned, nearest in
   number; seen_count when there is none. `order` holds the glyphs outside
   patterns by the x of their origin, `in_patterns` the others. */
static size_t nearest_showing(const zpe_glyph_matcher *m, const by_x *order, size_t order_count,
                              const uint32_t *in_patterns, size_t pattern_count,
                              const zpe_glyph_ref *ref) {
  size_t low = 0, high = order_count;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (order[middle].x < ref->origin[0] - GLYPH_TOLERANCE) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  size_t best = m->seen_count;
  for (size_t k = low; k < order_count && order[k].x <= ref->origin[0] + GLYPH_TOLERANCE; k++) {
    if (better(m, ref, order[k].glyph, best)) best = order[k].glyph;
  }
  for (size_t k = 0; k < pattern_count; k++) {
    if (better(m, ref, in_patterns[k], best)) best = in_patterns[k];
  }
  return best;
}

static void plan_missed(zpe_glyph_matcher *m, by_x *order, uint32_t *in_patterns, int *found) {
  size_t order_count = 0, pattern_count = 0;
  for (size_t n = 0; n < m->seen_count; n++) {
    if (m->seen[n].in_pattern) {
      in_patterns[pattern_count++] = (uint32_t)n;
    } else {
      order[order_count].x = m->seen[n].origin.x;
      order[order_count].glyph = (uint32_t)n;
      order_count++;
    }
  }
  qsort(order, order_count, sizeof *order, compare_x);
  for (size_t i = 0; i < m->ref_count; i++) {
    if (m->removed[i]) continue;
    size_t n = nearest_showing(m, order, order_count, in_patterns, pattern_count, &m->refs[i]);
    if (n == m->seen_count) continue;
    m->plan[n] = 1;
    m->removed[i] = 1;
    *found = 1;
  }
}

int zpe_glyph_plan_second_pass(fz_context *ctx, zpe_glyph_matcher *m) {
  size_t count = m->seen_count > 0 ? m->seen_count : 1;
  m->plan = calloc(count, 1);
  by_x *order = malloc(count * sizeof *order);
  uint32_t *in_patterns = malloc(count * sizeof *in_patterns);
  if (m->plan == NULL || order == NULL || in_patterns == NULL) {
    free(order);
    free(in_patterns);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  m->plan_size = m->seen_count;
  for (size_t i = 0; i < m->ref_count; i++) {
    if (m->removed[i]) m->plan[m->refs[i].glyph] = 1;
  }
  int found = 0;
  plan_missed(m, order, in_patterns, &found);
  free(order);
  free(in_patterns);
  m->next_glyph = 0;
  return found;
}

void zpe_glyph_matcher_free(zpe_glyph_matcher *m) {
  free(m->seen);
  free(m->plan);
}
