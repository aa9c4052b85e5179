/* The page's evidence from its gaps: where a gap on a line parts two
 * regions. A drawn rule crosses it; or it is WIDE_GAP wide; or it is
 * GUTTER_GAP wide and a line near it has such a gap overlapping it (a gutter
 * running down the page); or the next word starts where the next region
 * starts on other lines near it, or where they start (left edges that recur
 * row after row: a table's column, the text beside a margin's numbers); or
 * it is GUTTER_GAP wide and the next word starts where the line right above
 * or below starts (a cell that wraps under itself in a table of one row); or
 * the next word starts at a left edge that other lines share however far
 * away, no line running across it between them (a table's column whose rows
 * are many lines tall). In a line set in one advance for every character (a
 * listing, a text file printed as it was typed), a gap of two such cells
 * counts as a gutter's width. The gaps of two drawn cells one over the other
 * say nothing of each other: a justified cell's wide spaces make no gutter
 * with those of the cell under it.
 *
 * Reads the characters, `separations`, `directions` and `sides`; adds a
 * line's end to `separations` in each gap that parts two regions. */

#include <math.h>
#include <stdlib.h>

#include "page_layout.h"

typedef struct gap {
  size_t at; /* the first character after it */
  int direction;
  float base, size;
  float left, right;
  uint8_t wide;       /* as wide as a gutter */
  uint8_t crossed;    /* a rule crosses it */
  uint8_t widest;     /* WIDE_GAP wide */
  uint8_t parts;      /* parts two regions */
  uint8_t aligned;    /* gaps near it ending where it ends, up to ALIGNED_LINES */
  uint8_t line_start; /* no gap: where a line starts, which gaps may end at */
  uint8_t spaced;     /* a space of a justified line */
} gap;

/* A line, as its neighbours tell whether it is justified. */
typedef struct line_span {
  int direction;
  float base, start, stop, size;
  size_t spaces;             /* the gaps between its words */
  int justified;             /* its spaces are alike and wide */
  size_t first_gap, end_gap; /* its gaps in the list */
} line_span;

typedef struct line_list {
  line_span *items;
  size_t count, capacity;
} line_list;

static int add_line(line_list *list, line_span line) {
  if (list->count == list->capacity) {
    size_t capacity = list->capacity ? list->capacity * 2 : 64;
    line_span *items = realloc(list->items, capacity * sizeof *items);
    if (items == NULL) return 0;
    list->items = items;
    list->capacity = capacity;
  }
  list->items[list->count++] = line;
  return 1;
}

typedef struct gap_list {
  gap *items;
  size_t count, capacity;
} gap_list;

static int add_gap(gap_list *list, gap g) {
  if (list->count == list->capacity) {
    size_t capacity = list->capacity ? list->capacity * 2 : 64;
    gap *items = realloc(list->items, capacity * sizeof *items);
    if (items == NULL) return 0;
    list->items = items;
    list->capacity = capacity;
  }
  list->items[list->count++] = g;
  return 1;
}

/* The advance of every shown character of [head, end) when they share one,
   else 0. */
static float cell_of(const page_layout *page, const float dir[2], size_t head, size_t end) {
  float low = INFINITY, high = -INFINITY;
  size_t shown = 0;
  for (size_t i = head; i < end; i++) {
    if (!zpe_shows(page, i)) continue;
    const zpe_raw_char *c = &page->chars[i];
    float advance = zpe_along(dir, c->end) - zpe_along(dir, c->out.origin);
    low = fminf(low, advance);
    high = fmaxf(high, advance);
    shown++;
  }
  if (shown < MONO_CHARS || !(high > 0) || high - low > MONO_TOLERANCE * high) return 0;
  return high;
}

/* The gaps between the words of the line [first, end) that may part two
   regions, and the line. */
static int line_gaps(page_layout *page, size_t first, size_t end, gap_list *gaps,
                     line_list *lines) {
  const zpe_raw_char *chars = page->chars;
  size_t head = first;
  while (head < end && !zpe_shows(page, head)) head++;
  if (head == end) return 1;
  int k = zpe_direction_of(page, chars[head].dir);
  if (k < 0) return 1;
  const float *dir = page->directions[k].dir;
  float base = zpe_across(dir, chars[head].out.origin);
  float cell = cell_of(page, dir, head, end);
  float head_size = fmaxf(chars[head].out.font_size, 1.0f);
  line_span line = {k,           base, zpe_along(dir, chars[head].out.origin), 0, head_size, 0, 0,
                    gaps->count, 0};
  gap line_start = {SIZE_MAX, k, base, head_size, -INFINITY, line.start, 0, 0, 0, 0, 0, 1, 0};
  if (!add_gap(gaps, line_start)) return 0;
  float narrowest = INFINITY, widest = 0;
  size_t last = head; /* the last shown character, whose pen ends its word */
  for (size_t i = head + 1; i < end; i++) {
    if (!zpe_shows(page, i)) continue;
    if (page->separations[i] == ZPE_SEPARATE_SPACE || last + 1 != i) {
      float stop = zpe_along(dir, chars[last].end), start = zpe_along(dir, chars[i].out.origin);
      float size = fmaxf(fmaxf(chars[last].out.font_size, chars[i].out.font_size), 1.0f);
      float width = start - stop;
      line.spaces++;
      narrowest = fminf(narrowest, width / size);
      widest = fmaxf(widest, width / size);
      int crossed = page->sides[k].count > 0 && zpe_side_in_gap(page, k, stop, start, base, size);
      int wide = width >= GUTTER_GAP * size || (cell > 0 && width >= MONO_GAP * cell);
      if (crossed || wide || width >= ALIGNED_GAP * size) {
        gap g = {i,
                 k,
                 base,
                 size,
                 stop,
                 start,
                 (uint8_t)wide,
                 (uint8_t)crossed,
                 (uint8_t)(width >= WIDE_GAP * size),
                 0,
                 0,
                 0,
                 0};
        if (!add_gap(gaps, g)) return 0;
      }
    }
    last = i;
  }
  line.stop = zpe_along(dir, chars[last].end);
  line.justified = cell == 0 && line.spaces >= 2 && narrowest >= JUSTIFIED_SPACE &&
                   widest <= narrowest * (1 + JUSTIFIED_SPREAD);
  line.end_gap = gaps->count;
  return add_line(lines, line);
}

static int compare_lines(const void *a, const void *b) {
  const line_span *x = a, *y = b;
  if (x->direction != y->direction)
    return (x->direction > y->direction) - (x->direction < y->direction);
  if (x->base != y->base) return (x->base < y->base) - (x->base > y->base);
  return (x->start > y->start) - (x->start < y->start);
}

static int alike(const line_span *a, const line_span *b) {
  float tolerance = JUSTIFIED_ALIGN * a->size;
  return a->direction == b->direction && fabsf(a->base - b->base) <= JUSTIFIED_STEP * a->size &&
         fabsf(a->start - b->start) <= tolerance && fabsf(a->stop - b->stop) <= tolerance;
}

/* The gaps of justified lines are spaces, and part nothing unless a rule
   crosses them. */
static void mark_spaces(gap *gaps, line_list *lines) {
  line_span *l = lines->items;
  if (lines->count == 0) return;
  qsort(l, lines->count, sizeof *l, compare_lines);
  for (size_t i = 0; i < lines->count; i++) {
    if (l[i].justified || l[i].spaces != 1) continue;
    /* The lines next to it, which other columns' lines may stand between. */
    for (size_t j = i > MAX_SCAN ? i - MAX_SCAN : 0; j < lines->count && j <= i + MAX_SCAN; j++) {
      if (j == i || l[j].direction != l[i].direction) continue;
      if (l[j].base - l[i].base > JUSTIFIED_STEP * l[i].size) continue;
      if (l[i].base - l[j].base > JUSTIFIED_STEP * l[i].size) break;
      if (l[j].justified == 1 && alike(&l[i], &l[j])) {
        l[i].justified = 2;
        break;
      }
    }
  }
  for (size_t i = 0; i < lines->count; i++) {
    for (size_t g = l[i].first_gap; g < l[i].end_gap; g++) {
      gap *h = &gaps[g];
      if (h->line_start) continue;
      h->spaced = (uint8_t)(l[i].justified != 0);
      h->parts = (uint8_t)(h->crossed || (h->widest && !h->spaced));
    }
  }
}

/* A drawn cell's floor runs between the lines of the two gaps, under the
   stretch [left, right]: the cells of a column's rows, whose spaces say
   nothing of each other. */
static int cell_floor_between(const page_layout *page, const gap *upper, const gap *lower,
                              float left, float right) {
  const int k = upper->direction;
  return page->sides[k].count > 0 && page->rows[k].count > 0 &&
         zpe_cell_rule_between(page, k, upper->base, lower->base + ASCENT * lower->size / 2, left,
                               right);
}

/* Whether a region starts at `x` on the line: the line starts there, or one
   of its gaps that is no justified space ends there. */
static int starts_at(const gap *gaps, const line_span *line, float x, float tolerance) {
  for (size_t g = line->first_gap; g < line->end_gap; g++) {
    if (!gaps[g].spaced && fabsf(gaps[g].right - x) <= tolerance) return 1;
  }
  return 0;
}

/* Whether a word of the line stands over `x`. */
static int crosses(const gap *gaps, const line_span *line, float x, float tolerance) {
  if (!(line->start < x - tolerance && line->stop > x + tolerance)) return 0;
  for (size_t g = line->first_gap; g < line->end_gap; g++) {
    if (!gaps[g].line_start && gaps[g].left - tolerance <= x && x <= gaps[g].right + tolerance) {
      return 0;
    }
  }
  return 1;
}

/* How many lines from the line `at` of the list, up to ALIGNED_LINES, going
   `step` (-1 up the page, +1 down it), start a region at `x` before a line
   runs across it or a cell's floor runs between. */
static size_t edges_along(const page_layout *page, const gap *gaps, const line_list *lines,
                          size_t at, const gap *g, int step) {
  const line_span *l = lines->items, *from = &l[at];
  const float x = g->right, tolerance = ALIGN_TOLERANCE * g->size;
  size_t found = 0;
  for (size_t scanned = 1; scanned <= MAX_SCAN && found < ALIGNED_LINES; scanned++) {
    if (step < 0 ? scanned > at : at + scanned >= lines->count) break;
    const line_span *line = &l[step < 0 ? at - scanned : at + scanned];
    if (line->direction != from->direction) break;
    if (fabsf(line->base - from->base) < ROW_BAND * g->size) continue;
    const gap *upper = step < 0 ? &gaps[line->first_gap] : g;
    const gap *lower = step < 0 ? g : &gaps[line->first_gap];
    if (cell_floor_between(page, upper, lower, x - tolerance, x + tolerance)) break;
    if (starts_at(gaps, line, x, tolerance)) {
      found++;
    } else if (crosses(gaps, line, x, tolerance)) {
      break;
    }
  }
  return found;
}

/* A gap ALIGNED_GAP wide parts two regions where the next word starts at a
   left edge that ALIGNED_LINES other lines share, however far, with no line
   running across it between them: a table's column, whose rows may be many
   lines tall. */
static void mark_column_edges(const page_layout *page, gap *gaps, const line_list *lines) {
  for (size_t i = 0; i < lines->count; i++) {
    const line_span *line = &lines->items[i];
    for (size_t k = line->first_gap; k < line->end_gap; k++) {
      gap *g = &gaps[k];
      if (g->line_start || g->spaced || g->parts || g->right - g->left < ALIGNED_GAP * g->size) {
        continue;
      }
      size_t found = edges_along(page, gaps, lines, i, g, -1);
      if (found < ALIGNED_LINES) found += edges_along(page, gaps, lines, i, g, 1);
      if (found >= ALIGNED_LINES) g->parts = 1;
    }
  }
}

static int compare_gaps(const void *a, const void *b) {
  const gap *x = a, *y = b;
  if (x->direction != y->direction)
    return (x->direction > y->direction) - (x->direction < y->direction);
  return (x->base < y->base) - (x->base > y->base);
}

static int ends_with(const gap *g, const gap *h) {
  return fabsf(g->right - h->right) <= ALIGN_TOLERANCE * fminf(g->size, h->size);
}

/* The gap after gaps[j] on a line near gaps[i] and below it (j = i for the
   first); `count` when there is none. */
static size_t next_below(const gap *gaps, size_t count, size_t i, size_t j) {
  const gap *g = &gaps[i];
  for (j++; j < count && j - i <= MAX_SCAN; j++) {
    const gap *h = &gaps[j];
    if (h->direction != g->direction || g->base - h->base > GUTTER_REACH * g->size) break;
    if (g->base - h->base >= ROW_BAND * g->size) return j;
  }
  return count;
}

/* Gaps that recur on lines near each other part regions as a gutter does:
   wide ones that overlap, then those that end where ALIGNED_LINES others
   end, or where a gutter ends. 0 when memory runs out. */
static int mark_gutters(const page_layout *page, gap *gaps, size_t count) {
  if (count == 0) return 1;
  qsort(gaps, count, sizeof *gaps, compare_gaps);
  for (size_t i = 0; i < count; i++) {
    gap *g = &gaps[i];
    for (size_t j = next_below(gaps, count, i, i); j < count; j = next_below(gaps, count, i, j)) {
      gap *h = &gaps[j];
      if ((g->line_start && h->line_start) || g->spaced || h->spaced) continue;
      const float left = fmaxf(g->left, h->left), right = fminf(g->right, h->right);
      const int overlap = g->wide && h->wide && right - left >= GUTTER_OVERLAP * g->size;
      const int ends = ends_with(g, h);
      if (!(overlap || ends) || cell_floor_between(page, g, h, fminf(left, right), right)) {
        continue;
      }
      if (overlap) g->parts = h->parts = 1;
      if (ends) {
        if (g->aligned < ALIGNED_LINES) g->aligned++;
        if (h->aligned < ALIGNED_LINES) h->aligned++;
        if (g->base - h->base <= NEXT_LINE * g->size) {
          if (g->wide && h->line_start) g->parts = 1;
          if (h->wide && g->line_start) h->parts = 1;
        }
      }
    }
  }
  uint8_t *gutter = malloc(count);
  if (gutter == NULL) return 0;
  for (size_t i = 0; i < count; i++) {
    gutter[i] = gaps[i].parts;
    if (gaps[i].aligned >= ALIGNED_LINES && !gaps[i].line_start && !gaps[i].spaced) {
      gaps[i].parts = 1;
    }
  }
  for (size_t i = 0; i < count; i++) {
    for (size_t j = next_below(gaps, count, i, i); j < count; j = next_below(gaps, count, i, j)) {
      if (!ends_with(&gaps[i], &gaps[j]) || gaps[i].spaced || gaps[j].spaced ||
          !((gutter[j] && !gaps[i].line_start) || (gutter[i] && !gaps[j].line_start)) ||
          cell_floor_between(page, &gaps[i], &gaps[j], gaps[i].right, gaps[i].right)) {
        continue;
      }
      if (gutter[j] && !gaps[i].line_start) gaps[i].parts = 1;
      if (gutter[i] && !gaps[j].line_start) gaps[j].parts = 1;
    }
  }
  free(gutter);
  return 1;
}

int zpe_part_regions(page_layout *page) {
  gap_list gaps = {NULL, 0, 0};
  line_list lines = {NULL, 0, 0};
  int ok = 1;
  size_t first = 0;
  for (size_t i = 1; ok && i <= page->count; i++) {
    if (i == page->count || page->separations[i] == ZPE_SEPARATE_LINE) {
      ok = line_gaps(page, first, i, &gaps, &lines);
      first = i;
    }
  }
  if (ok) {
    mark_spaces(gaps.items, &lines);
    mark_column_edges(page, gaps.items, &lines);
    ok = mark_gutters(page, gaps.items, gaps.count);
  }
  free(lines.items);
  if (ok) {
    for (size_t i = 0; i < gaps.count; i++) {
      const gap *g = &gaps.items[i];
      if (g->parts && !g->line_start) page->separations[g->at] = ZPE_SEPARATE_LINE;
    }
  }
  free(gaps.items);
  return ok;
}
