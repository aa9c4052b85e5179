/* Dot leaders: the row of dots that leads the eye from a label to its value
 * across a form's line ("Nom d'usage ........ LE GALL"), as TeX's \dotfill
 * sets them, one dot to a box, or as they are typed, dot after dot, spaces
 * between or not. They are no words: their gaps say nothing of the line's
 * spacing, and what stands after them is a value of its own. A run of
 * LEADER_DOTS dots at least (an ellipsis has three) on one line, each at
 * most LEADER_STEP past the one before it, is a leader. */

#include <math.h>

#include "letters.h"
#include "parameters.h"

/* The dots a character draws: "…" draws three. */
static int dots_of(uint32_t c) {
  if (c == '.' || c == 0xB7 || c == 0x2024 || c == 0x2E31) return 1;
  if (c == 0x2026) return 3;
  return 0;
}

/* Whether `next` lies on the line of `previous`, at most LEADER_STEP past
   its origin. */
static int follows(const zpe_raw_char *previous, const zpe_raw_char *next) {
  const float *dir = previous->dir;
  if (dir[0] * next->dir[0] + dir[1] * next->dir[1] < SAME_DIRECTION_COSINE) return 0;
  float size = fmaxf(previous->out.font_size, 1.0f);
  float dx = next->out.origin[0] - previous->out.origin[0];
  float dy = next->out.origin[1] - previous->out.origin[1];
  float along = dir[0] * dx + dir[1] * dy;
  float across = dir[0] * dy - dir[1] * dx;
  return fabsf(across) <= LINE_CROSS_TOLERANCE * size && along >= 0 && along <= LEADER_STEP * size;
}

/* The run of dots and spaces between them from the dot at `first`: where
   its last dot is, where it ends, and whether it is a leader. */
typedef struct dot_run {
  size_t last, end;
  int leader;
} dot_run;

static dot_run run_from(const zpe_raw_char *chars, size_t count, size_t first) {
  dot_run run = {first, first + 1, 0};
  int dots = dots_of(chars[first].out.code_point);
  for (size_t k = first + 1; k < count; k++) {
    uint32_t c = chars[k].out.code_point;
    if (!follows(&chars[k - 1], &chars[k])) break;
    if (dots_of(c) > 0) {
      dots += dots_of(c);
      run.last = k;
    } else if (!zpe_is_white_space(c)) {
      break;
    }
    run.end = k + 1;
  }
  run.leader = dots >= LEADER_DOTS;
  return run;
}

void zpe_mark_leaders(const zpe_raw_char *chars, size_t count, uint8_t *leader) {
  size_t i = 0;
  while (i < count) {
    if (dots_of(chars[i].out.code_point) == 0) {
      leader[i++] = 0;
      continue;
    }
    dot_run run = run_from(chars, count, i);
    for (size_t k = i; k < run.end; k++) leader[k] = (uint8_t)(run.leader && k <= run.last);
    i = run.end;
  }
}

int zpe_holds_leader(const zpe_raw_char *chars, size_t count) {
  size_t i = 0;
  while (i < count) {
    if (dots_of(chars[i].out.code_point) == 0) {
      i++;
      continue;
    }
    dot_run run = run_from(chars, count, i);
    if (run.leader) return 1;
    i = run.end;
  }
  return 0;
}
