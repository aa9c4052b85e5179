/* Text the host placed itself, read as the page's own text is. */

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "layout.h"
#include "separations.h"

/* Clearing the whole struct first leaves every field not set below at zero. The direction is the
   unit vector from origin to end: an origin of (10, 20) and an end of (13, 24) differ by (3, 4),
   length 5, which gives (0.6, 0.8). */
static zpe_raw_char raw_char_of(const zpe_placed_char *placed) {
  zpe_raw_char c;
  memset(&c, 0, sizeof c);
  c.out.code_point = placed->code_point;
  c.out.origin[0] = placed->origin[0];
  c.out.origin[1] = placed->origin[1];
  c.out.font_size = placed->font_size;
  c.end[0] = placed->end[0];
  c.end[1] = placed->end[1];
  float dx = placed->end[0] - placed->origin[0], dy = placed->end[1] - placed->origin[1];
  float length = sqrtf(dx * dx + dy * dy);
  /* A character without advance has no direction of its own and would divide by zero, so it counts
     as running along positive x; dir[1] is already zero. */
  if (length > 1e-6f) {
    c.dir[0] = dx / length;
    c.dir[1] = dy / length;
  } else {
    c.dir[0] = 1;
  }
  return c;
}

static uint8_t separation_of(uint8_t before) {
  if (before == ZPE_BEFORE_SPACE) return ZPE_SEPARATE_SPACE;
  if (before == ZPE_BEFORE_LINE) return ZPE_SEPARATE_LINE;
  return ZPE_SEPARATE_NONE;
}

/* Not a plain inverse of separation_of, which yields neither a wrap nor a join: a wrap is told to
   the host as a space, a join as nothing. */
static uint8_t generated_of(uint8_t separation) {
  switch ((zpe_separation)separation) {
    case ZPE_SEPARATE_SPACE:
    case ZPE_SEPARATE_WRAP:
      return ZPE_BEFORE_SPACE;
    case ZPE_SEPARATE_LINE:
      return ZPE_BEFORE_LINE;
    case ZPE_SEPARATE_NONE:
    case ZPE_SEPARATE_JOIN:
      break;
  }
  return ZPE_BEFORE_NOTHING;
}

zpe_status zpe_read_layout(zpe_engine *engine, const zpe_placed_char *chars, size_t count,
                           const uint8_t *before, const float (*rules)[4], size_t rule_count,
                           size_t *order, uint8_t *generated) {
  if (engine == NULL ||
      (count > 0 && (chars == NULL || before == NULL || order == NULL || generated == NULL)) ||
      (rule_count > 0 && rules == NULL)) {
    return ZPE_ERR_ARGUMENT;
  }
  zpe_begin(engine);
  if (count == 0) return zpe_end(engine, ZPE_OK);
  zpe_raw_char *raw = malloc(count * sizeof *raw);
  uint8_t *separations = malloc(count);
  /* malloc(0) may return NULL, which would pass for a lack of memory, so there is room for at
     least one rule. */
  zpe_rule *drawn = malloc((rule_count ? rule_count : 1) * sizeof *drawn);
  zpe_status status = ZPE_OK;
  if (raw == NULL || separations == NULL || drawn == NULL) {
    status = zpe_fail(engine, ZPE_ERR_MEMORY, "out of memory");
  } else {
    for (size_t i = 0; i < count; i++) {
      raw[i] = raw_char_of(&chars[i]);
      separations[i] = i == 0 ? (uint8_t)ZPE_SEPARATE_NONE : separation_of(before[i]);
    }
    for (size_t i = 0; i < rule_count; i++) memcpy(drawn[i].box, rules[i], sizeof drawn[i].box);
    const zpe_page_shapes shapes = {drawn, rule_count, NULL, 0, {0, 0}, 0};
    if (!zpe_read_regions(raw, count, separations, &shapes, order)) {
      status = zpe_fail(engine, ZPE_ERR_MEMORY, "out of memory");
    } else {
      for (size_t k = 0; k < count; k++) {
        /* Separations are indexed by input position, generated by reading position. With order {2,
           0, 1}, generated[2] comes from separations[1]. */
        generated[k] = k == 0 ? (uint8_t)ZPE_BEFORE_NOTHING : generated_of(separations[order[k]]);
      }
    }
  }
  free(raw);
  free(separations);
  free(drawn);
  return zpe_end(engine, status);
}
