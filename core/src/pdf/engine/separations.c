/* The gap rule and the line wraps. */

#include "separations.h"

#include <math.h>
#include <stdlib.h>

/* Between two characters in content order, a line ends when the next
   baseline runs in another direction, lies more than half a font size
   across from the previous one, or starts more than half a font size before
   the previous character; on the same line, a space is generated where the
   next character starts more than LINE_SPACE_GAP font sizes past the pen
   after the previous one (its advance with the text state's character and
   word spacing, in its matrix, so with the horizontal scaling) and neither
   character is white space. */
#define SAME_DIRECTION_COSINE 0.996f /* about 5 degrees */
#define LINE_CROSS_TOLERANCE 0.5f
#define LINE_BACK_TOLERANCE 0.5f
#define LINE_SPACE_GAP 0.15f

/* A line wraps onto the next one, in font sizes of the line: the next line
   lies one line below, single to one and a half spaced (WRAP_STEP_MIN to
   WRAP_STEP_MAX), in the same size and direction, starting where the line
   starts (up to WRAP_ALIGN after it, or WRAP_INDENT before it for a paragraph's indented first
   line); its first word would not have fitted on the line, with a space of WRAP_SPACE, before the
   right edge of the lines so joined (as a line is filled); those lines are at least WRAP_WIDTH
   wide, so a block of short lines (an address, a list) keeps its line ends; and the next line does
   not open with a field label ("Courriel :", "Tél. :"), which starts a line of its own however full
   the line before it is. */
#define WRAP_STEP_MIN 0.8f
#define WRAP_STEP_MAX 1.8f
#define WRAP_ALIGN 0.5f
#define WRAP_INDENT 4.0f
#define WRAP_SPACE 0.2f
#define WRAP_WIDTH 20.0f
#define WRAP_SIZE_TOLERANCE 0.1f
#define LABEL_WORD_MAX 24

int zpe_is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/* Letter spacing written as the glyphs' own positions (each placed or moved
   apart) rather than as the text state's: when most neighbouring letters of
   a line lie more than a word gap apart, at least LETTER_SPACED_PAIRS pairs,
   their median gap (up to LETTER_SPACING_MAX font sizes; kerning moves a few
   pairs off it) is the line's letter spacing, and only what a gap has beyond
   it counts. */
#define LETTER_SPACED_PAIRS 3
#define LETTER_SPACING_MAX 1.0f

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

/* One line of characters, measured along its first character's baseline. */
typedef struct text_line {
  size_t first;
  float origin[2];
  float dir[2];
  float size;
  float start, end;   /* along the baseline: the first origin, the furthest pen */
  float first_word;   /* where the first word's pen ends */
  float right;        /* the furthest pen of the lines it is joined with */
  int joined_to_next; /* the next line continues its block */
  int opens_label;    /* its first word is followed by a colon */
} text_line;

static float along(const float dir[2], const float p[2]) { return dir[0] * p[0] + dir[1] * p[1]; }

/* The characters [first, end) open with one word of at most LABEL_WORD_MAX
   characters, then a colon, with or without white space before it. */
static int opens_with_label(const zpe_raw_char *chars, size_t first, size_t end,
                            const uint8_t *separations) {
  size_t i = first;
  while (i < end && i - first < LABEL_WORD_MAX && chars[i].out.code_point != ':' &&
         !zpe_is_white_space(chars[i].out.code_point) &&
         (i == first || separations[i] != ZPE_SEPARATE_SPACE)) {
    i++;
  }
  if (i == first) return 0;
  while (i < end && zpe_is_white_space(chars[i].out.code_point)) i++;
  return i < end && chars[i].out.code_point == ':';
}

static void measure_line(const zpe_raw_char *chars, size_t first, size_t end,
                         const uint8_t *separations, text_line *line) {
  const zpe_raw_char *head = &chars[first];
  line->first = first;
  line->origin[0] = head->out.origin[0];
  line->origin[1] = head->out.origin[1];
  line->dir[0] = head->dir[0];
  line->dir[1] = head->dir[1];
  line->size = fmaxf(head->out.font_size, 1.0f);
  line->start = along(line->dir, head->out.origin);
  line->end = line->start;
  line->first_word = line->start;
  int in_first_word = 1;
  for (size_t i = first; i < end; i++) {
    int white = zpe_is_white_space(chars[i].out.code_point);
    if (i > first && separations[i] == ZPE_SEPARATE_SPACE) in_first_word = 0;
    if (white) in_first_word = 0;
    if (white) continue;
    float pen = along(line->dir, chars[i].end);
    line->end = fmaxf(line->end, pen);
    if (in_first_word) line->first_word = fmaxf(line->first_word, pen);
  }
  line->right = line->end;
  line->joined_to_next = 0;
  line->opens_label = opens_with_label(chars, first, end, separations);
}

/* The next line lies one line below, starts where this one does and shows
   the same size in the same direction. */
static int continues_block(const text_line *line, const text_line *next) {
  const float *dir = line->dir;
  if (dir[0] * next->dir[0] + dir[1] * next->dir[1] < SAME_DIRECTION_COSINE) return 0;
  if (fabsf(next->size - line->size) > WRAP_SIZE_TOLERANCE * line->size) return 0;
  float dx = next->origin[0] - line->origin[0];
  float dy = next->origin[1] - line->origin[1];
  float down = -(dir[0] * dy - dir[1] * dx);
  if (down < WRAP_STEP_MIN * line->size || down > WRAP_STEP_MAX * line->size) return 0;
  float shift = along(dir, next->origin) - line->start;
  return shift <= WRAP_ALIGN * line->size && shift >= -WRAP_INDENT * line->size;
}

static int wraps_onto_next(const text_line *line, const text_line *next, float left) {
  if (!line->joined_to_next || next->opens_label) return 0;
  if (line->right - left < WRAP_WIDTH * line->size) return 0;
  float first_word = next->first_word - next->start;
  return line->end + WRAP_SPACE * line->size + first_word > line->right;
}

static void mark_wraps(text_line *lines, size_t line_count, uint8_t *separations) {
  for (size_t k = 0; k + 1 < line_count; k++) {
    lines[k].joined_to_next = continues_block(&lines[k], &lines[k + 1]);
  }
  size_t block = 0;
  while (block < line_count) {
    size_t last = block;
    while (last + 1 < line_count && lines[last].joined_to_next) last++;
    float right = lines[block].end;
    float left = lines[block].start;
    for (size_t k = block; k <= last; k++) {
      right = fmaxf(right, lines[k].end);
      left = fminf(left, lines[k].start);
    }
    for (size_t k = block; k <= last; k++) lines[k].right = right;
    for (size_t k = block; k < last; k++) {
      if (wraps_onto_next(&lines[k], &lines[k + 1], left)) {
        separations[lines[k + 1].first] = ZPE_SEPARATE_WRAP;
      }
    }
    block = last + 1;
  }
}

/* The separations with the letter spacing of every line taken out, and the
   number of lines; NULL when memory runs out. */
static uint8_t *gap_separations(const zpe_raw_char *chars, size_t count, size_t *line_count) {
  uint8_t *separations = malloc(count ? count : 1);
  float *gaps = malloc((count ? count : 1) * sizeof *gaps);
  int ok = separations != NULL && gaps != NULL;
  size_t first = 0, pairs = 0, wide = 0;
  *line_count = count > 0;
  for (size_t i = 0; ok && i <= count; i++) {
    zpe_separation separation = ZPE_SEPARATE_NONE;
    if (i > 0 && i < count) separation = separation_between(&chars[i - 1], &chars[i], &gaps[i]);
    if (i == count || separation == ZPE_SEPARATE_LINE) {
      if (letter_spaced(pairs, wide))
        ok = remove_letter_spacing(gaps, first, i, pairs, separations);
      if (i == count) break;
      (*line_count)++;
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
  if (!ok) {
    free(separations);
    return NULL;
  }
  return separations;
}

uint8_t *zpe_separations(const zpe_raw_char *chars, size_t count) {
  size_t line_count = 0;
  uint8_t *separations = gap_separations(chars, count, &line_count);
  if (separations == NULL || line_count < 2) return separations;
  text_line *lines = malloc(line_count * sizeof *lines);
  if (lines == NULL) {
    free(separations);
    return NULL;
  }
  size_t k = 0;
  size_t first = 0;
  for (size_t i = 1; i <= count; i++) {
    if (i == count || separations[i] == ZPE_SEPARATE_LINE) {
      measure_line(chars, first, i, separations, &lines[k++]);
      first = i;
    }
  }
  mark_wraps(lines, line_count, separations);
  free(lines);
  return separations;
}
