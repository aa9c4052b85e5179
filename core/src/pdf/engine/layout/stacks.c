/* The page's regions: each piece stacked with the pieces right above and
 * below it that it overlaps, unless it spans several pieces side by side
 * there (a heading over two columns, a paragraph over a table's row) or a
 * rule or a band's edge runs between them, or a cell's floor however close
 * the text above comes to it; a line under a paragraph at that paragraph's
 * own line spacing goes on from it all the same, as the text under a float
 * beside the paragraph. A stack is a column, or a cell of a table; stacks
 * standing side by side, and theirs, are one group: a table, or the columns
 * of a page; cells that start and end where others do are one column of a
 * table. A line that runs into the next column's text on its row ends its
 * column where that text starts.
 *
 * Reads `pieces` and the rules (rules.c); adds `sorted`, `parent`, each
 * piece's `stack`, `stacks` (but `rows`, `drawn_cell` and `ceiling`),
 * `by_stack` and `stack_first`. */

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "page_layout.h"

typedef struct sort_key {
  int direction;
  float base, start;
  size_t index;
} sort_key;

static int compare_keys(const void *a, const void *b) {
  const sort_key *x = a, *y = b;
  if (x->direction != y->direction)
    return (x->direction > y->direction) - (x->direction < y->direction);
  if (x->base != y->base) return (x->base < y->base) - (x->base > y->base);
  if (x->start != y->start) return (x->start > y->start) - (x->start < y->start);
  return (x->index > y->index) - (x->index < y->index);
}

/* The nearest row of pieces that the piece sorted at `at` overlaps, beyond
   it in `step` (+1 down the sorted pieces, -1 up): its baseline, or NAN
   when there is none, and whether the pieces it overlaps up to STACK_STEP
   away stand side by side (a table's row whose cells end on lines of their
   own); `nearest` receives the sorted index of the first piece of that row
   it overlaps, SIZE_MAX without one. */
static float nearest_row(const page_layout *page, size_t at, int step, int *side_by_side,
                         size_t *nearest) {
  const piece *x = &page->pieces[page->sorted[at]];
  float row = NAN;
  const piece *members[MAX_ROW_PIECES];
  size_t member_count = 0;
  *side_by_side = 0;
  *nearest = SIZE_MAX;
  if (x->direction < 0) return row;
  for (size_t scanned = 1; scanned <= MAX_SCAN; scanned++) {
    if (step > 0 ? at + scanned >= page->piece_count : scanned > at) break;
    const piece *y = &page->pieces[page->sorted[step > 0 ? at + scanned : at - scanned]];
    if (y->direction != x->direction) break;
    float distance = fabsf(x->base - y->base);
    if (distance > STACK_STEP * x->size) break;
    if (distance < ROW_BAND * x->size || zpe_overlap(x, y) <= 0) continue;
    if (isnan(row)) {
      row = y->base;
      *nearest = step > 0 ? at + scanned : at - scanned;
    }
    for (size_t m = 0; m < member_count; m++) {
      if (zpe_apart(members[m], y, x->size)) *side_by_side = 1;
    }
    if (member_count < MAX_ROW_PIECES) members[member_count++] = y;
  }
  return row;
}

static int in_row(float row, const piece *p, float size) {
  return !isnan(row) && fabsf(p->base - row) <= ROW_BAND * size;
}

static void join(size_t *parent, size_t a, size_t b) {
  a = zpe_root_of(parent, a);
  b = zpe_root_of(parent, b);
  if (a != b) parent[a < b ? b : a] = a < b ? a : b;
}

/* The piece sorted at `at` goes on from the paragraph right above it, at
   the step and the left edge of that paragraph's own lines, in their size:
   the text that runs on under a float, rather than a paragraph under a
   table, which keeps its own distance from the cells above it. */
static int goes_on_under(const page_layout *page, const float *above, size_t at, size_t nearest) {
  if (nearest == SIZE_MAX || isnan(above[nearest])) return 0;
  const piece *x = &page->pieces[page->sorted[at]], *y = &page->pieces[page->sorted[nearest]];
  const float step = y->base - x->base, own_step = above[nearest] - y->base;
  return fabsf(step - own_step) <= SAME_STEP * x->size &&
         fabsf(x->start - y->start) <= WRAP_ALIGN * x->size &&
         fabsf(x->size - y->size) <= WRAP_SIZE_TOLERANCE * x->size;
}

static int join_stacks(page_layout *page) {
  const size_t n = page->piece_count;
  float *below = malloc(n * sizeof *below), *above = malloc(n * sizeof *above);
  uint8_t *bridge_down = malloc(n), *bridge_up = malloc(n);
  size_t *nearest_above = malloc(n * sizeof *nearest_above);
  int ok = below != NULL && above != NULL && bridge_down != NULL && bridge_up != NULL &&
           nearest_above != NULL;
  for (size_t s = 0; ok && s < n; s++) {
    int side_by_side = 0;
    size_t nearest;
    below[s] = nearest_row(page, s, 1, &side_by_side, &nearest);
    bridge_down[s] = (uint8_t)side_by_side;
    above[s] = nearest_row(page, s, -1, &side_by_side, &nearest_above[s]);
    bridge_up[s] = (uint8_t)side_by_side;
  }
  for (size_t s = 0; ok && s < n; s++) {
    if (bridge_up[s] && goes_on_under(page, above, s, nearest_above[s])) bridge_up[s] = 0;
  }
  for (size_t s = 0; ok && s < n; s++) {
    const piece *x = &page->pieces[page->sorted[s]];
    if (x->direction < 0 || bridge_down[s]) continue;
    for (size_t t = s + 1; t < n && t - s <= MAX_SCAN; t++) {
      const piece *y = &page->pieces[page->sorted[t]];
      if (y->direction != x->direction || x->base - y->base > STACK_STEP * x->size) break;
      if (!in_row(below[s], y, x->size) || !in_row(above[t], x, y->size) || bridge_up[t] ||
          zpe_overlap(x, y) <= 0) {
        continue;
      }
      const float left = fmaxf(x->start, y->start), right = fminf(x->stop, y->stop);
      if (zpe_row_rule_between(page, x->direction, x->base - DESCENT * x->size,
                               y->base + ASCENT * y->size, left, right) ||
          (page->sides[x->direction].count > 0 &&
           zpe_cell_rule_between(page, x->direction, x->base, y->base + ASCENT * y->size / 2, left,
                                 right))) {
        continue;
      }
      join(page->parent, page->sorted[s], page->sorted[t]);
    }
  }
  free(below);
  free(above);
  free(bridge_down);
  free(bridge_up);
  free(nearest_above);
  return ok;
}

/* A piece that runs into one starting well after it on its row (a word too
   long for a table's column, over the next one's text) ends its column
   where that one starts. */
static void run_into(page_layout *page, piece *x, const piece *y) {
  if (fabsf(x->base - y->base) <= ROW_BAND * x->size &&
      y->start - x->start >= BESIDE_GAP * x->size && y->start < x->stop) {
    stack *a = &page->stacks[x->stack];
    a->right_bound = fminf(a->right_bound, y->start);
    x->runs_into = 1;
  }
}

/* Stacks with pieces on one row, apart, stand beside each other: the
   nearest on the right bounds the other, and both are of one group, over
   the baselines from `low` to `high` of each. */
static void mark_beside(page_layout *page, size_t *group, const float *low, const float *high) {
  const size_t n = page->piece_count;
  for (size_t s = 0; s < n; s++) {
    piece *x = &page->pieces[page->sorted[s]];
    if (x->direction < 0) continue;
    for (size_t t = s + 1; t < n && t - s <= MAX_SCAN; t++) {
      piece *y = &page->pieces[page->sorted[t]];
      if (y->direction != x->direction || x->base - y->base > BESIDE_BAND * x->size) break;
      if (x->stack == y->stack) continue;
      if (!zpe_apart(x, y, x->size)) {
        run_into(page, x, y);
        run_into(page, y, x);
        continue;
      }
      stack *a = &page->stacks[x->stack], *b = &page->stacks[y->stack];
      a->beside = b->beside = 1;
      a->beside_low = fminf(a->beside_low, low[y->stack]);
      a->beside_high = fmaxf(a->beside_high, high[y->stack]);
      b->beside_low = fminf(b->beside_low, low[x->stack]);
      b->beside_high = fmaxf(b->beside_high, high[x->stack]);
      join(group, x->stack, y->stack);
      if (y->start > x->start) {
        a->right_bound = fminf(a->right_bound, y->start);
        b->left_bound = fmaxf(b->left_bound, x->stop);
      } else {
        b->right_bound = fminf(b->right_bound, x->start);
        a->left_bound = fmaxf(a->left_bound, y->stop);
      }
    }
  }
}

static void add_stop(float *stops, size_t *widest, float stop, size_t index) {
  for (int k = 0; k < KEPT_STOPS; k++) {
    if (stop > stops[k]) {
      for (int m = KEPT_STOPS - 1; m > k; m--) {
        stops[m] = stops[m - 1];
        widest[m] = widest[m - 1];
      }
      stops[k] = stop;
      widest[k] = index;
      return;
    }
  }
}

typedef struct column_key {
  int direction;
  float start, bound, size;
  size_t stack;
} column_key;

static int compare_columns(const void *a, const void *b) {
  const column_key *x = a, *y = b;
  if (x->direction != y->direction)
    return (x->direction > y->direction) - (x->direction < y->direction);
  if (x->start != y->start) return (x->start > y->start) - (x->start < y->start);
  if (x->bound != y->bound) return (x->bound > y->bound) - (x->bound < y->bound);
  return (x->stack > y->stack) - (x->stack < y->stack);
}

static int same_column(const column_key *a, const column_key *b) {
  float tolerance = COLUMN_ALIGN * fminf(a->size, b->size);
  return a->direction == b->direction && b->start - a->start <= tolerance &&
         (a->bound == b->bound || fabsf(a->bound - b->bound) <= tolerance);
}

/* The stacks beside others that start and end where another does are
   cells of one column: each gets the furthest ends of them all. */
static int merge_columns(page_layout *page) {
  const size_t n = page->piece_count;
  column_key *keys = malloc((n ? n : 1) * sizeof *keys);
  if (keys == NULL) return 0;
  size_t count = 0;
  for (size_t s = 0; s < n; s++) {
    stack *st = &page->stacks[s];
    if (page->pieces[s].stack != s) continue;
    memcpy(st->column_stops, st->stops, sizeof st->stops);
    memcpy(st->column_widest, st->widest, sizeof st->widest);
    if (st->count == 0 || !st->beside) continue;
    keys[count++] =
        (column_key){page->pieces[s].direction, st->start, st->right_bound, st->size, s};
  }
  qsort(keys, count, sizeof *keys, compare_columns);
  for (size_t k = 0; k < count;) {
    size_t end = k + 1;
    while (end < count && same_column(&keys[end - 1], &keys[end])) end++;
    if (end - k > 1) {
      float stops[KEPT_STOPS];
      size_t widest[KEPT_STOPS];
      for (int m = 0; m < KEPT_STOPS; m++) {
        stops[m] = -INFINITY;
        widest[m] = SIZE_MAX;
      }
      for (size_t j = k; j < end; j++) {
        const stack *st = &page->stacks[keys[j].stack];
        for (int m = 0; m < KEPT_STOPS && !isinf(st->stops[m]); m++) {
          add_stop(stops, widest, st->stops[m], st->widest[m]);
        }
      }
      for (size_t j = k; j < end; j++) {
        stack *st = &page->stacks[keys[j].stack];
        memcpy(st->column_stops, stops, sizeof stops);
        memcpy(st->column_widest, widest, sizeof widest);
      }
    }
    k = end;
  }
  free(keys);
  return 1;
}

static int measure_stacks(page_layout *page) {
  const size_t n = page->piece_count;
  size_t *group = malloc(n * sizeof *group);
  float *low = malloc(n * sizeof *low), *high = malloc(n * sizeof *high);
  if (group == NULL || low == NULL || high == NULL) {
    free(group);
    free(low);
    free(high);
    return 0;
  }
  for (size_t i = 0; i < n; i++) {
    page->pieces[i].stack = zpe_root_of(page->parent, i);
    stack *s = &page->stacks[i];
    s->right_bound = INFINITY;
    s->left_bound = -INFINITY;
    s->beside_low = INFINITY;
    s->beside_high = -INFINITY;
    s->runs_under = 0;
    for (int k = 0; k < KEPT_STOPS; k++) {
      s->stops[k] = -INFINITY;
      s->widest[k] = SIZE_MAX;
    }
    group[i] = i;
    low[i] = INFINITY;
    high[i] = -INFINITY;
  }
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    if (p->direction < 0) continue;
    low[p->stack] = fminf(low[p->stack], p->base);
    high[p->stack] = fmaxf(high[p->stack], p->base);
  }
  mark_beside(page, group, low, high);
  free(low);
  free(high);
  /* A stack whose lines above or below those beside it run where the
     stacks beside it stand is the text that runs on under a float. */
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    stack *s = &page->stacks[p->stack];
    if (p->direction < 0 || !s->beside) continue;
    const float band = ROW_BAND * p->size;
    if ((p->base < s->beside_low - band || p->base > s->beside_high + band) &&
        p->stop > s->right_bound) {
      s->runs_under = 1;
    }
  }
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    stack *s = &page->stacks[p->stack];
    if (p->stack == i) s->group = zpe_root_of(group, i);
    if (p->direction < 0) continue;
    if (s->count++ == 0) {
      s->start = p->start;
      s->top = p->base;
      s->size = p->size;
    } else {
      s->start = fminf(s->start, p->start);
      if (p->base > s->top) {
        s->top = p->base;
        s->size = p->size;
      }
    }
    if (p->stop <= s->right_bound && zpe_beside_at(s, p)) {
      add_stop(s->stops, s->widest, p->stop, i);
    }
  }
  free(group);
  return 1;
}

/* Each stack's pieces from its top, and whether they are labels. */
static int list_stacks(page_layout *page) {
  const size_t n = page->piece_count;
  page->by_stack = malloc((n ? n : 1) * sizeof *page->by_stack);
  page->stack_first = calloc(n + 1, sizeof *page->stack_first);
  size_t *next = malloc((n ? n : 1) * sizeof *next);
  int ok = page->by_stack != NULL && page->stack_first != NULL && next != NULL;
  if (ok) {
    for (size_t i = 0; i < n; i++) page->stack_first[page->pieces[i].stack + 1]++;
    for (size_t s = 0; s < n; s++) page->stack_first[s + 1] += page->stack_first[s];
    for (size_t s = 0; s < n; s++) next[s] = page->stack_first[s];
    for (size_t k = 0; k < n; k++) {
      size_t i = page->sorted[k];
      page->by_stack[next[page->pieces[i].stack]++] = i;
    }
    for (size_t s = 0; s < n; s++) {
      size_t lines = page->stack_first[s + 1] - page->stack_first[s], labels = 0;
      for (size_t k = page->stack_first[s]; k < page->stack_first[s + 1]; k++) {
        labels += page->pieces[page->by_stack[k]].ends_label;
      }
      page->stacks[s].labels = lines >= 2 && labels == lines;
    }
  }
  free(next);
  return ok;
}

int zpe_make_stacks(page_layout *page) {
  const size_t n = page->piece_count;
  sort_key *keys = malloc(n * sizeof *keys);
  page->sorted = malloc(n * sizeof *page->sorted);
  page->parent = malloc(n * sizeof *page->parent);
  page->stacks = calloc(n, sizeof *page->stacks);
  if (keys == NULL || page->sorted == NULL || page->parent == NULL || page->stacks == NULL) {
    free(keys);
    return 0;
  }
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    keys[i] = (sort_key){p->direction, p->base, p->start, i};
    page->parent[i] = i;
  }
  qsort(keys, n, sizeof *keys, compare_keys);
  for (size_t i = 0; i < n; i++) page->sorted[i] = keys[i].index;
  free(keys);
  return join_stacks(page) && measure_stacks(page) && merge_columns(page) && list_stacks(page);
}
