/* The page's drawn evidence: rules and filled bands, as each direction of
 * its text sees them. A rule across the text (a cell's side) parts the
 * regions on either side of it; a rule along it, or a band's edge (a zebra
 * row, a shaded cell), parts the rows above and below it.
 *
 * Reads the page's shapes and `directions`; adds `sides`, `rows`, `page`
 * and `drawn_order`, and answers where rules lie for the stages after it. */

#include <math.h>
#include <stdlib.h>

#include "page_layout.h"

static int compare_sides(const void *a, const void *b) {
  float x = ((const framed_rule *)a)->lo, y = ((const framed_rule *)b)->lo;
  return (x > y) - (x < y);
}

static int compare_rows(const void *a, const void *b) {
  float x = ((const framed_rule *)a)->low, y = ((const framed_rule *)b)->low;
  return (x > y) - (x < y);
}

static framed_rule framed(const float dir[2], const zpe_rule *rule) {
  const float *b = rule->box;
  const float corners[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[0], b[3]}, {b[2], b[3]}};
  framed_rule r = {INFINITY, -INFINITY, INFINITY, -INFINITY, 0};
  for (int k = 0; k < 4; k++) {
    float a = zpe_along(dir, corners[k]), c = zpe_across(dir, corners[k]);
    r.lo = fminf(r.lo, a);
    r.hi = fmaxf(r.hi, a);
    r.low = fminf(r.low, c);
    r.high = fmaxf(r.high, c);
  }
  return r;
}

static void frame_rules(const float dir[2], const zpe_page_shapes *shapes, framed_rules *sides,
                        framed_rules *rows) {
  for (size_t i = 0; i < shapes->rule_count; i++) {
    framed_rule r = framed(dir, &shapes->rules[i]);
    float length = r.hi - r.lo, height = r.high - r.low;
    if (length <= RULE_THICKNESS && height >= RULE_LENGTH) sides->items[sides->count++] = r;
    if (height <= RULE_THICKNESS && length >= RULE_LENGTH) rows->items[rows->count++] = r;
  }
}

/* A band's upper and lower edges bound rows where they run under the whole
   of them; its sides bound nothing: a highlighted word is no cell, and
   leaves its paragraph whole. */
static void frame_bands(const float dir[2], const zpe_page_shapes *shapes, framed_rules *rows) {
  for (size_t i = 0; i < shapes->band_count; i++) {
    framed_rule r = framed(dir, &shapes->bands[i]);
    if (r.hi - r.lo < RULE_LENGTH || r.high - r.low <= RULE_THICKNESS) continue;
    framed_rule low = {r.lo, r.hi, r.low, r.low, 1}, high = {r.lo, r.hi, r.high, r.high, 1};
    rows->items[rows->count++] = low;
    rows->items[rows->count++] = high;
  }
}

int zpe_frame_shapes(page_layout *page, const zpe_page_shapes *shapes) {
  if (shapes == NULL) return 1;
  page->page[0] = shapes->page[0];
  page->page[1] = shapes->page[1];
  page->drawn_order = shapes->drawn_order;
  if (shapes->rule_count == 0 && shapes->band_count == 0) return 1;
  for (int k = 0; k < page->direction_count; k++) {
    if (!page->directions[k].along_axis) continue;
    framed_rules *sides = &page->sides[k], *rows = &page->rows[k];
    sides->items = malloc((shapes->rule_count ? shapes->rule_count : 1) * sizeof *sides->items);
    rows->items = malloc((shapes->rule_count + 2 * shapes->band_count) * sizeof *rows->items);
    if (sides->items == NULL || rows->items == NULL) return 0;
    const float *dir = page->directions[k].dir;
    frame_rules(dir, shapes, sides, rows);
    frame_bands(dir, shapes, rows);
    qsort(sides->items, sides->count, sizeof *sides->items, compare_sides);
    qsort(rows->items, rows->count, sizeof *rows->items, compare_rows);
  }
  return 1;
}

/* The first of the rules whose start, along for sides (`lo`) or across for
   rows (`low`), is at least `from`. */
static size_t first_rule_from(const framed_rules *rules, float from, int across_rows) {
  size_t low = 0, high = rules->count;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    const framed_rule *rule = &rules->items[middle];
    if ((across_rows ? rule->low : rule->lo) < from) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

/* A side rule runs from below `low` to above `high`. */
static int side_covers(const framed_rule *side, float low, float high) {
  return side->low <= low && side->high >= high;
}

int zpe_side_in_gap(const page_layout *page, int direction, float left, float right, float base,
                    float size) {
  const framed_rules *sides = &page->sides[direction];
  size_t scanned = 0;
  for (size_t i = first_rule_from(sides, left - RULE_REACH - RULE_THICKNESS, 0);
       i < sides->count && sides->items[i].lo <= right + RULE_REACH && scanned < MAX_SCAN;
       i++, scanned++) {
    const framed_rule *side = &sides->items[i];
    float middle = (side->lo + side->hi) / 2;
    if (middle >= left - RULE_REACH && middle <= right + RULE_REACH &&
        side_covers(side, base, base + ASCENT * size / 2)) {
      return 1;
    }
  }
  return 0;
}

const framed_rule *zpe_row_rule_between(const page_layout *page, int direction, float above,
                                        float below, float left, float right) {
  const framed_rules *rows = &page->rows[direction];
  size_t scanned = 0;
  for (size_t i = first_rule_from(rows, below, 1);
       i < rows->count && rows->items[i].low < above && scanned < MAX_SCAN; i++, scanned++) {
    const framed_rule *row = &rows->items[i];
    if (row->high > above) continue;
    if (row->band_edge ? row->lo <= left + RULE_REACH && row->hi >= right - RULE_REACH
                       : fminf(row->hi, right) > fmaxf(row->lo, left)) {
      return row;
    }
  }
  return NULL;
}

int zpe_cell_rule_between(const page_layout *page, int direction, float above, float below,
                          float left, float right) {
  const framed_rules *rows = &page->rows[direction];
  size_t scanned = 0;
  for (size_t i = first_rule_from(rows, below, 1);
       i < rows->count && rows->items[i].low < above && scanned < MAX_SCAN; i++, scanned++) {
    const framed_rule *row = &rows->items[i];
    if (row->high > above || row->band_edge || row->lo > left || row->hi < right) continue;
    const framed_rule *left_side = zpe_side_left_of(page, direction, left, row->low, row->high);
    const framed_rule *right_side = zpe_side_right_of(page, direction, right, row->low, row->high);
    if (left_side != NULL && right_side != NULL && row->lo <= left_side->hi + RULE_REACH &&
        row->hi >= right_side->lo - RULE_REACH) {
      return 1;
    }
  }
  return 0;
}

const framed_rule *zpe_side_right_of(const page_layout *page, int direction, float from, float low,
                                     float high) {
  const framed_rules *sides = &page->sides[direction];
  size_t first = first_rule_from(sides, from - RULE_REACH, 0);
  for (size_t i = first; i < sides->count && i - first < MAX_SCAN; i++) {
    if (side_covers(&sides->items[i], low, high)) return &sides->items[i];
  }
  return NULL;
}

const framed_rule *zpe_side_left_of(const page_layout *page, int direction, float to, float low,
                                    float high) {
  const framed_rules *sides = &page->sides[direction];
  size_t end = first_rule_from(sides, to + RULE_REACH, 0);
  for (size_t i = end; i > 0 && end - i < MAX_SCAN; i--) {
    const framed_rule *side = &sides->items[i - 1];
    if (side->hi <= to + RULE_REACH && side_covers(side, low, high)) return side;
  }
  return NULL;
}
