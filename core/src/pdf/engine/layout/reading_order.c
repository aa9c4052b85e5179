/* The page read region by region. A cell is a piece and the pieces that wrap
 * on from it in its stack. Stacks that stand alone are read whole; a group
 * of stacks side by side is read as a table, row by row and a cell whole
 * before the next cell of its row, when its rows show: a column of rows, a
 * column of labels, or the page drawing it row by row; otherwise (letters'
 * blocks, the columns of a page) each stack whole, one after the other. Rows
 * start where cells of two stacks or more start on one baseline, or under
 * one rule for the cells the page draws. Regions follow one another by the
 * band of their first line from the top, then from the left. The white space
 * at either end of a piece (the spaces that pad a listing's columns) comes
 * at the end of its cell, so that it never splits a value that wraps.
 *
 * Reads the stacks with their lines and `wraps`, and
 * `drawn_order`; gives the reading's order, and sets `separations` to what
 * comes before each character in it. */

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "page_layout.h"

/* Something read as a whole, placed on the page by its first line. */
typedef struct placed {
  int direction;
  float top, start, size;
  size_t index;
  size_t band;
} placed;

static int compare_tops(const void *a, const void *b) {
  const placed *x = a, *y = b;
  if (x->direction != y->direction)
    return (x->direction > y->direction) - (x->direction < y->direction);
  if (x->top != y->top) return (x->top < y->top) - (x->top > y->top);
  if (x->start != y->start) return (x->start > y->start) - (x->start < y->start);
  return (x->index > y->index) - (x->index < y->index);
}

static int compare_bands(const void *a, const void *b) {
  const placed *x = a, *y = b;
  if (x->direction != y->direction)
    return (x->direction > y->direction) - (x->direction < y->direction);
  if (x->band != y->band) return (x->band > y->band) - (x->band < y->band);
  if (x->start != y->start) return (x->start > y->start) - (x->start < y->start);
  return (x->index > y->index) - (x->index < y->index);
}

/* Sorts the items by band from the top, then from the left, and gives each
   its rank in rank[index]: an item joins the band of the highest one above
   it while its first line lies within a row of that one's. */
static void rank_by_bands(placed *items, size_t count, size_t *rank) {
  qsort(items, count, sizeof *items, compare_tops);
  float band_top = NAN;
  int band_direction = -2;
  size_t band = 0;
  for (size_t k = 0; k < count; k++) {
    placed *p = &items[k];
    if (p->direction != band_direction || !(band_top - p->top <= ROW_BAND * p->size)) {
      band_top = p->top;
      band_direction = p->direction;
      band++;
    }
    p->band = band;
  }
  qsort(items, count, sizeof *items, compare_bands);
  for (size_t k = 0; k < count; k++) rank[items[k].index] = k;
}

/* A cell as the reading sorts it. */
typedef struct cell_key {
  size_t unit;  /* the rank of its stack's region */
  size_t row;   /* its row in a table read row by row, else 0 */
  float x;      /* where its stack starts in a table read row by row, else 0 */
  size_t stack; /* the rank of its stack */
  size_t seq;   /* its place in its stack */
  size_t first; /* the piece it starts at */
  float bottom; /* the baseline of its last line */
} cell_key;

static int compare_cells(const void *a, const void *b) {
  const cell_key *x = a, *y = b;
  if (x->unit != y->unit) return (x->unit > y->unit) - (x->unit < y->unit);
  if (x->row != y->row) return (x->row > y->row) - (x->row < y->row);
  if (x->x != y->x) return (x->x > y->x) - (x->x < y->x);
  if (x->stack != y->stack) return (x->stack > y->stack) - (x->stack < y->stack);
  return (x->seq > y->seq) - (x->seq < y->seq);
}

typedef struct reading {
  page_layout *page;
  size_t *stack_rank; /* by stack root */
  size_t *unit_rank;  /* by group root */
  size_t *members;    /* stacks of each group, by group root */
  uint8_t *by_rows;   /* the group is read row by row, by group root */
} reading;

/* What shows nothing comes after everything else. */
#define NOTHING_SHOWN MAX_DIRECTIONS

/* Where a cell starting on `base` stands from the top: a cell the page
   draws, where its row's rule runs above it, so that the cells of a row
   stand together however high each one's text starts in it. */
static float top_of(const stack *st, float base) { return st->drawn_cell ? st->ceiling : base; }

static placed placed_stack(const page_layout *page, size_t s) {
  const stack *st = &page->stacks[s];
  placed p = {page->pieces[s].direction, top_of(st, st->top), st->start, st->size, s, 0};
  if (st->count == 0 || p.direction < 0) p.direction = NOTHING_SHOWN;
  return p;
}

/* Ranks the stacks and the groups, each group by its highest stack. */
static int rank_regions(reading *r) {
  page_layout *page = r->page;
  const size_t n = page->piece_count;
  placed *items = malloc(n * sizeof *items);
  if (items == NULL) return 0;
  size_t count = 0;
  for (size_t s = 0; s < n; s++) {
    if (page->pieces[s].stack == s) items[count++] = placed_stack(page, s);
  }
  rank_by_bands(items, count, r->stack_rank);
  /* The groups, each placed by its stack of the highest first line and its
     leftmost start. */
  size_t groups = 0;
  for (size_t s = 0; s < n; s++) r->members[s] = 0;
  for (size_t s = 0; s < n; s++) {
    if (page->pieces[s].stack != s) continue;
    size_t g = page->stacks[s].group;
    placed p = placed_stack(page, s);
    if (r->members[g]++ == 0) {
      items[groups] = p;
      items[groups].index = g;
      r->unit_rank[g] = groups++;
      continue;
    }
    placed *u = &items[r->unit_rank[g]];
    if (p.direction == NOTHING_SHOWN) continue;
    if (u->direction == NOTHING_SHOWN || p.top > u->top) {
      u->top = p.top;
      u->size = p.size;
      u->direction = p.direction;
    }
    u->start = fminf(u->start, p.start);
  }
  rank_by_bands(items, groups, r->unit_rank);
  free(items);
  return 1;
}

/* How often the page, drawing a group's pieces, went from one of its stacks
   to another: a table drawn row by row goes across it twice at least. */
static int drawn_row_by_row(const page_layout *page, size_t *turns, size_t *last_stack) {
  const size_t n = page->piece_count;
  for (size_t s = 0; s < n; s++) {
    turns[s] = 0;
    last_stack[s] = SIZE_MAX;
  }
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    if (p->direction < 0) continue;
    size_t g = page->stacks[p->stack].group;
    if (last_stack[g] != SIZE_MAX && last_stack[g] != p->stack) turns[g]++;
    last_stack[g] = p->stack;
  }
  return 1;
}

static int choose_row_reading(reading *r) {
  page_layout *page = r->page;
  const size_t n = page->piece_count;
  size_t *turns = malloc(n * sizeof *turns), *last_stack = malloc(n * sizeof *last_stack);
  int ok = turns != NULL && last_stack != NULL;
  if (ok) {
    memset(r->by_rows, 0, n);
    if (page->drawn_order) drawn_row_by_row(page, turns, last_stack);
    for (size_t s = 0; s < n; s++) {
      if (page->pieces[s].stack != s) continue;
      size_t g = page->stacks[s].group;
      if (r->members[g] < 2) continue;
      if (page->stacks[s].rows || page->stacks[s].labels ||
          (page->drawn_order && turns[g] + 1 >= 2 * r->members[g])) {
        r->by_rows[g] = 1;
      }
    }
  }
  free(turns);
  free(last_stack);
  return ok;
}

/* A cell's first line, as the rows of its group are found from them. */
typedef struct cell_start {
  size_t group;
  float base, size;
  size_t stack;
  size_t cell; /* its index among the cells */
  int drawn;   /* its stack is a cell the page draws, and `base` the rule above it */
} cell_start;

static int compare_starts(const void *a, const void *b) {
  const cell_start *x = a, *y = b;
  if (x->group != y->group) return (x->group > y->group) - (x->group < y->group);
  if (x->base != y->base) return (x->base < y->base) - (x->base > y->base);
  return (x->stack > y->stack) - (x->stack < y->stack);
}

/* The row of each cell of the groups read row by row: a row starts where
   cells of two stacks or more start on one baseline, under each rule above
   cells the page draws, and where a cell starts further than a line below
   every cell of the row (a heading under a table). */
static int number_rows(const reading *r, cell_key *cells, size_t count) {
  const page_layout *page = r->page;
  cell_start *starts = malloc((count ? count : 1) * sizeof *starts);
  if (starts == NULL) return 0;
  size_t m = 0;
  for (size_t c = 0; c < count; c++) {
    const piece *p = &page->pieces[cells[c].first];
    size_t g = page->stacks[p->stack].group;
    if (!r->by_rows[g] || p->direction < 0) continue;
    const stack *st = &page->stacks[p->stack];
    starts[m++] = (cell_start){g, top_of(st, p->base), p->size, p->stack, c, st->drawn_cell};
  }
  qsort(starts, m, sizeof *starts, compare_starts);
  size_t row = 0;
  float row_bottom = INFINITY;
  for (size_t k = 0; k < m;) {
    /* The cells starting on one baseline. */
    size_t end = k + 1;
    int several = 0;
    while (end < m && starts[end].group == starts[k].group &&
           starts[k].base - starts[end].base <= ROW_BAND * starts[k].size) {
      if (starts[end].stack != starts[k].stack) several = 1;
      end++;
    }
    if (k == 0 || starts[k].group != starts[k - 1].group) {
      row = 0;
      row_bottom = INFINITY;
    }
    if (several || starts[k].drawn || row_bottom - starts[k].base > LINE_STEP * starts[k].size) {
      row++;
      row_bottom = INFINITY;
    }
    for (size_t j = k; j < end; j++) {
      cell_key *cell = &cells[starts[j].cell];
      cell->row = row;
      cell->x = page->stacks[starts[j].stack].start;
      row_bottom = fminf(row_bottom, cell->bottom);
    }
    k = end;
  }
  free(starts);
  return 1;
}

static int list_cells(reading *r, cell_key **out, size_t *out_count) {
  page_layout *page = r->page;
  const size_t n = page->piece_count;
  size_t count = 0;
  for (size_t i = 0; i < n; i++) count += page->wraps[i] == ZPE_SEPARATE_LINE;
  cell_key *cells = malloc((count ? count : 1) * sizeof *cells);
  if (cells == NULL) return 0;
  count = 0;
  for (size_t s = 0; s < n; s++) {
    for (size_t k = page->stack_first[s]; k < page->stack_first[s + 1]; k++) {
      size_t i = page->by_stack[k];
      if (page->wraps[i] != ZPE_SEPARATE_LINE) continue;
      size_t g = page->stacks[s].group;
      size_t last = k + 1;
      while (last < page->stack_first[s + 1] &&
             page->wraps[page->by_stack[last]] != ZPE_SEPARATE_LINE) {
        last++;
      }
      float bottom = page->pieces[page->by_stack[last - 1]].base;
      cells[count++] = (cell_key){r->unit_rank[g], 0, 0, r->stack_rank[s], k, i, bottom};
    }
  }
  int ok = number_rows(r, cells, count);
  if (ok) {
    qsort(cells, count, sizeof *cells, compare_cells);
    *out = cells;
    *out_count = count;
  } else {
    free(cells);
  }
  return ok;
}

/* Puts the characters [first, end) next in the order, the first after
   `before`, the others after what the gap rule gave them. */
static void emit(page_layout *page, size_t *order, size_t *out, size_t first, size_t end,
                 uint8_t before) {
  for (size_t i = first; i < end; i++) {
    if (i == first) page->separations[i] = before;
    order[(*out)++] = i;
  }
}

static void emit_loose(page_layout *page, size_t *order, size_t *out, size_t first, size_t end) {
  for (size_t i = first; i < end; i++) {
    page->separations[i] = ZPE_SEPARATE_NONE;
    order[(*out)++] = i;
  }
}

/* The baseline of the first line of stack `u` set in `size`: a heading in
   another size over a column is no line of it. */
static float top_in_size(const page_layout *page, size_t u, float size) {
  for (size_t k = page->stack_first[u]; k < page->stack_first[u + 1]; k++) {
    const piece *p = &page->pieces[page->by_stack[k]];
    if (fabsf(p->size - size) <= WRAP_SIZE_TOLERANCE * size) return p->base;
  }
  return page->stacks[u].top;
}

/* The stacks are two columns of a page side by side: each of
   COLUMN_LINES lines at least, as wide as the other within COLUMN_SPREAD,
   the second on the right, starting at the top of their group (under a
   heading in another size), the first ending at its bottom. */
static int next_column(const page_layout *page, size_t s, size_t t, size_t last_line) {
  const stack *a = &page->stacks[s], *b = &page->stacks[t];
  const size_t a_lines = page->stack_first[s + 1] - page->stack_first[s];
  const size_t b_lines = page->stack_first[t + 1] - page->stack_first[t];
  if (a->group != b->group || a_lines < COLUMN_LINES || b_lines < COLUMN_LINES ||
      !(b->start > a->start)) {
    return 0;
  }
  float a_width = a->stops[0] - a->start, b_width = b->stops[0] - b->start;
  if (fabsf(a_width - b_width) > COLUMN_SPREAD * fmaxf(a_width, b_width)) return 0;
  const float bottom = page->pieces[page->by_stack[last_line]].base;
  for (size_t u = 0; u < page->piece_count; u++) {
    const stack *c = &page->stacks[u];
    if (page->pieces[u].stack != u || c->group != a->group || c->count == 0) continue;
    if (top_in_size(page, u, b->size) - b->top > ROW_BAND * b->size) return 0;
    float lowest = page->pieces[page->by_stack[page->stack_first[u + 1] - 1]].base;
    if (bottom - lowest > LINE_STEP * a->size) return 0;
  }
  return 1;
}

/* The separation before the cell: a line's end, unless the cell opens the
   next column of a page read column by column and the previous cell ended
   the column before it, which may wrap onto it. */
static uint8_t before_cell(const reading *r, const cell_key *previous, size_t previous_last,
                           const cell_key *cell) {
  const page_layout *page = r->page;
  const size_t s = page->pieces[previous->first].stack, t = page->pieces[cell->first].stack;
  if (s == t || r->by_rows[page->stacks[s].group] || cell->seq != page->stack_first[t] ||
      previous_last + 1 != page->stack_first[s + 1] || !next_column(page, s, t, previous_last)) {
    return ZPE_SEPARATE_LINE;
  }
  return (uint8_t)zpe_wrap_to_next_column(page, page->by_stack[previous_last], cell->first);
}

static void emit_cells(const reading *r, const cell_key *cells, size_t count, size_t *order) {
  page_layout *page = r->page;
  size_t out = 0, previous_last = 0;
  for (size_t c = 0; c < count; c++) {
    const size_t s = page->pieces[cells[c].first].stack;
    const size_t end = page->stack_first[s + 1];
    const uint8_t opening =
        c > 0 ? before_cell(r, &cells[c - 1], previous_last, &cells[c]) : ZPE_SEPARATE_NONE;
    size_t k = cells[c].seq;
    do {
      const piece *p = &page->pieces[page->by_stack[k]];
      uint8_t before = k == cells[c].seq ? opening : page->wraps[p - page->pieces];
      if (out == 0) before = ZPE_SEPARATE_NONE;
      emit(page, order, &out, p->head, p->tail, before);
      k++;
    } while (k < end && page->wraps[page->by_stack[k]] != ZPE_SEPARATE_LINE);
    for (size_t j = cells[c].seq; j < k; j++) {
      const piece *p = &page->pieces[page->by_stack[j]];
      emit_loose(page, order, &out, p->first, p->head);
      emit_loose(page, order, &out, p->tail, p->end);
    }
    previous_last = k - 1;
  }
}

int zpe_order_regions(page_layout *page, size_t *order) {
  const size_t n = page->piece_count;
  reading r = {page, malloc(n * sizeof(size_t)), malloc(n * sizeof(size_t)),
               malloc(n * sizeof(size_t)), malloc(n)};
  cell_key *cells = NULL;
  size_t count = 0;
  int ok = r.stack_rank != NULL && r.unit_rank != NULL && r.members != NULL && r.by_rows != NULL &&
           rank_regions(&r) && choose_row_reading(&r) && list_cells(&r, &cells, &count);
  if (ok) emit_cells(&r, cells, count, order);
  free(cells);
  free(r.stack_rank);
  free(r.unit_rank);
  free(r.members);
  free(r.by_rows);
  return ok;
}
