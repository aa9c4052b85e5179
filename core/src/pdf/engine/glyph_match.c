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

static int shows(const zpe_glyph_ref *ref, uint32_t code_point, fz_point origin) {
  return scalar_or_replacement(ref->code_point) == scalar_or_replacement(code_point) &&
         fabsf(origin.x - ref->origin[0]) <= GLYPH_TOLERANCE &&
         fabsf(origin.y - ref->origin[1]) <= GLYPH_TOLERANCE;
}

static void log_seen(fz_context *ctx, zpe_glyph_matcher *m, uint32_t code_point, fz_point origin) {
  m->seen = zpe_grow(ctx, m->seen, &m->seen_capacity, m->seen_count + 1, sizeof *m->seen);
  m->seen[m->seen_count].code_point = code_point;
  m->seen[m->seen_count].origin = origin;
  m->seen_count++;
}

int zpe_glyph_decide(fz_context *ctx, zpe_glyph_matcher *m, uint32_t code_point, fz_point origin) {
  uint32_t glyph = m->next_glyph++;
  if (m->plan != NULL) return glyph < m->plan_size && m->plan[glyph];
  log_seen(ctx, m, code_point, origin);
  while (m->next_ref < m->ref_count && m->refs[m->next_ref].glyph < glyph) m->next_ref++;
  if (m->next_ref >= m->ref_count || m->refs[m->next_ref].glyph != glyph) return 0;
  if (!shows(&m->refs[m->next_ref], code_point, origin)) return 0;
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

/* The glyph met that shows what `ref` asks for, not yet planned, nearest in
   number; seen_count when there is none. */
static size_t nearest_showing(const zpe_glyph_matcher *m, const by_x *order,
                              const zpe_glyph_ref *ref) {
  size_t low = 0, high = m->seen_count;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (order[middle].x < ref->origin[0] - GLYPH_TOLERANCE) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  size_t best = m->seen_count;
  for (size_t k = low; k < m->seen_count && order[k].x <= ref->origin[0] + GLYPH_TOLERANCE; k++) {
    uint32_t n = order[k].glyph;
    if (m->plan[n] || !shows(ref, m->seen[n].code_point, m->seen[n].origin)) continue;
    if (best == m->seen_count || distance(n, ref->glyph) < distance((uint32_t)best, ref->glyph))
      best = n;
  }
  return best;
}

static void plan_missed(zpe_glyph_matcher *m, by_x *order, int *found) {
  for (size_t n = 0; n < m->seen_count; n++) {
    order[n].x = m->seen[n].origin.x;
    order[n].glyph = (uint32_t)n;
  }
  qsort(order, m->seen_count, sizeof *order, compare_x);
  for (size_t i = 0; i < m->ref_count; i++) {
    if (m->removed[i]) continue;
    size_t n = nearest_showing(m, order, &m->refs[i]);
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
  if (m->plan == NULL || order == NULL) {
    free(order);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  m->plan_size = m->seen_count;
  for (size_t i = 0; i < m->ref_count; i++) {
    if (m->removed[i]) m->plan[m->refs[i].glyph] = 1;
  }
  int found = 0;
  plan_missed(m, order, &found);
  free(order);
  m->next_glyph = 0;
  return found;
}

void zpe_glyph_matcher_free(zpe_glyph_matcher *m) {
  free(m->seen);
  free(m->plan);
}
