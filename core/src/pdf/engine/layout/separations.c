/* The gap rule: the spaces and line ends between the characters of a
 * page, in content order, before any region is read. A line ends where the
 * next baseline runs another way, lies LINE_CROSS_TOLERANCE across from the
 * previous one or starts LINE_BACK_TOLERANCE before the previous character;
 * on one line, a space is generated where the next character starts
 * LINE_SPACE_GAP past the pen after the previous one (its advance with the
 * text state's character and word spacing, in its matrix, so with the
 * horizontal scaling) and neither is white space. Letter spacing written as
 * the glyphs' own positions (each placed or moved apart) rather than as the
 * text state's is taken off first: when most neighbouring letters of a line
 * stand a word gap apart, their median gap (kerning moves a few off it) is
 * the line's letter spacing, and only what a gap has beyond it counts.
 * Dot leaders (letters/leaders.c) take no part in it: their dots read
 * together, and a space parts them from the words on both sides.
 *
 * Reads the characters alone; gives the separation before each (none, a
 * space or a line's end), which the layout reads from (layout.h). */

#include "separations.h"

#include <math.h>
#include <stdlib.h>

#include "letters.h"
#include "parameters.h"

static float pair_size(const zpe_raw_char *previous, const zpe_raw_char *next) {
  return fmaxf(fmaxf(previous->out.font_size, next->out.font_size), 1.0f);
}

/* How far the next character starts past the pen after the previous one, in
   font sizes. */
static float pen_gap(const zpe_raw_char *previous, const zpe_raw_char *next) {
  const float *dir = previous->dir;
  float gap = dir[0] * (next->out.origin[0] - previous->end[0]) +
              dir[1] * (next->out.origin[1] - previous->end[1]);
  return gap / pair_size(previous, next);
}

static int both_letters(const zpe_raw_char *previous, const zpe_raw_char *next) {
  return !zpe_is_white_space(previous->out.code_point) && !zpe_is_white_space(next->out.code_point);
}

/* No pair of letters on one line. */
#define NO_GAP (-INFINITY)

/* The separation before `next`; `gap` is the pen gap when both are letters
   on one line, NO_GAP otherwise. */
static zpe_separation separation_between(const zpe_raw_char *previous, const zpe_raw_char *next,
                                         float *gap) {
  *gap = NO_GAP;
  float size = pair_size(previous, next);
  const float *dir = previous->dir;
  if (dir[0] * next->dir[0] + dir[1] * next->dir[1] < SAME_DIRECTION_COSINE) {
    return ZPE_SEPARATE_LINE;
  }
  float dx = next->out.origin[0] - previous->out.origin[0];
  float dy = next->out.origin[1] - previous->out.origin[1];
  float across = dir[0] * dy - dir[1] * dx;
  float along_start = dir[0] * dx + dir[1] * dy;
  if (fabsf(across) > LINE_CROSS_TOLERANCE * size) return ZPE_SEPARATE_LINE;
  if (along_start < -LINE_BACK_TOLERANCE * size) return ZPE_SEPARATE_LINE;
  if (!both_letters(previous, next)) return ZPE_SEPARATE_NONE;
  *gap = pen_gap(previous, next);
  return *gap > LINE_SPACE_GAP ? ZPE_SEPARATE_SPACE : ZPE_SEPARATE_NONE;
}

static int compare_floats(const void *a, const void *b) {
  float x = *(const float *)a;
  float y = *(const float *)b;
  return (x > y) - (x < y);
}

/* The characters [first, end) are one line whose `pairs` gaps between
   letters are mostly wide; 0 when memory runs out. */
static int remove_letter_spacing(const float *gaps, size_t first, size_t end, size_t pairs,
                                 uint8_t *separations) {
  float *sorted = malloc(pairs * sizeof *sorted);
  if (sorted == NULL) return 0;
  size_t n = 0;
  for (size_t i = first + 1; i < end; i++) {
    if (gaps[i] != NO_GAP) sorted[n++] = gaps[i];
  }
  qsort(sorted, n, sizeof *sorted, compare_floats);
  float spacing = sorted[(n - 1) / 2];
  free(sorted);
  if (!(spacing > LINE_SPACE_GAP) || spacing > LETTER_SPACING_MAX) return 1;
  for (size_t i = first + 1; i < end; i++) {
    if (separations[i] == ZPE_SEPARATE_SPACE && !(gaps[i] - spacing > LINE_SPACE_GAP)) {
      separations[i] = ZPE_SEPARATE_NONE;
    }
  }
  return 1;
}

/* Letter spacing is looked for only where most letters stand apart. */
static int letter_spaced(size_t pairs, size_t wide) {
  return pairs >= LETTER_SPACED_PAIRS && wide * 2 > pairs;
}

/* Leaders are no words: no space between their dots, nor any part in the
   line's spacing; and what stands after them is a value of its own, read
   apart from them however close it is set. */
static zpe_separation around_leaders(const zpe_raw_char *chars, const uint8_t *leader, size_t i,
                                     zpe_separation separation, float *gap) {
  if (separation == ZPE_SEPARATE_LINE || (!leader[i] && !leader[i - 1])) return separation;
  *gap = NO_GAP;
  if (leader[i] && leader[i - 1]) return ZPE_SEPARATE_NONE;
  const zpe_raw_char *outside = leader[i] ? &chars[i - 1] : &chars[i];
  return zpe_is_white_space(outside->out.code_point) ? ZPE_SEPARATE_NONE : ZPE_SEPARATE_SPACE;
}

uint8_t *zpe_gap_separations(const zpe_raw_char *chars, size_t count) {
  uint8_t *separations = malloc(count ? count : 1);
  float *gaps = malloc((count ? count : 1) * sizeof *gaps);
  uint8_t *leader = malloc(count ? count : 1);
  int ok = separations != NULL && gaps != NULL && leader != NULL;
  if (ok) zpe_mark_leaders(chars, count, leader);
  size_t first = 0, pairs = 0, wide = 0;
  for (size_t i = 0; ok && i <= count; i++) {
    zpe_separation separation = ZPE_SEPARATE_NONE;
    if (i > 0 && i < count) {
      separation = separation_between(&chars[i - 1], &chars[i], &gaps[i]);
      separation = around_leaders(chars, leader, i, separation, &gaps[i]);
    }
    if (i == count || separation == ZPE_SEPARATE_LINE) {
      if (letter_spaced(pairs, wide))
        ok = remove_letter_spacing(gaps, first, i, pairs, separations);
      if (i == count) break;
      first = i;
      pairs = wide = 0;
    }
    separations[i] = (uint8_t)separation;
    if (i == 0) gaps[i] = NO_GAP;
    if (gaps[i] != NO_GAP) {
      pairs++;
      if (gaps[i] > LINE_SPACE_GAP) wide++;
    }
  }
  free(gaps);
  free(leader);
  if (!ok) {
    free(separations);
    return NULL;
  }
  return separations;
}
