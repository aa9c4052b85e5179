/* Where a table's rows start, which the lines of its columns do not wrap
 * across. A column whose lines are each one value is a column of rows: the
 * stacks beside it break their lines where its rows start, unless it only
 * counts the lines beside it (1, 2, 3 in a margin). And a narrow stack, a
 * table's column rather than a page's, breaks its line where the cells of
 * ROW_CELLS other stacks of its table start on that line's baseline: the
 * next row's name, address and telephone start together, and the text of
 * the cell above it ends there. A cell the page draws breaks nothing of
 * the rows beside it: its borders tell its extent.
 *
 * Reads the stacks with their lines and `wraps`; adds each stack's `rows`
 * and a line's end to `wraps` where a row starts. */

#include <stdlib.h>

#include "page_layout.h"

/* Each line of the stack is a row: after a heading, its lines are values
   (rules drawn in characters between them), at least two, that do not
   count lines, none going on from the one above. */
static int column_of_rows(const page_layout *page, const size_t *lines, size_t count) {
  size_t values = 0;
  int32_t last = -1, step = 0;
  int counting = 1;
  for (size_t k = 0; k < count; k++) {
    const piece *p = &page->pieces[lines[k]];
    if (page->wraps[lines[k]] != ZPE_SEPARATE_LINE) return 0;
    if (p->kind == LINE_DRAWN || (k == 0 && p->kind == LINE_WORDS)) continue;
    if (p->kind != LINE_VALUE) return 0;
    if (p->number < 0 || (values > 0 && p->number <= last) ||
        (values > 1 && p->number - last != step)) {
      counting = 0;
    }
    if (values > 0) step = p->number - last;
    last = p->number;
    values++;
  }
  return values >= 2 && !counting;
}

typedef struct row_start {
  size_t group;
  float base;
  size_t stack;
} row_start;

static int compare_row_starts(const void *a, const void *b) {
  const row_start *x = a, *y = b;
  if (x->group != y->group) return (x->group > y->group) - (x->group < y->group);
  return (x->base > y->base) - (x->base < y->base);
}

/* The first of the starts of the group on the baseline `base` or below it
   within `tolerance`. */
static size_t first_start(const row_start *starts, size_t count, size_t group, float base,
                          float tolerance) {
  size_t low = 0, high = count;
  row_start key = {group, base - tolerance, 0};
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (compare_row_starts(&starts[middle], &key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

/* Whether a row of the group starts on the baseline `base`. */
static int starts_row(const row_start *starts, size_t count, size_t group, float base,
                      float tolerance) {
  size_t low = first_start(starts, count, group, base, tolerance);
  return low < count && starts[low].group == group && starts[low].base <= base + tolerance;
}

/* The stacks beside a column of rows break their lines where its rows
   start. A cell the page draws is no column of rows and has none beside
   it: its borders tell its extent. */
static int break_at_rows(page_layout *page, const size_t *by_stack, const size_t *stack_first) {
  const size_t n = page->piece_count;
  row_start *starts = malloc((n ? n : 1) * sizeof *starts);
  if (starts == NULL) return 0;
  size_t count = 0;
  for (size_t s = 0; s < n; s++) {
    if (!page->stacks[s].rows || page->stacks[s].drawn_cell) continue;
    for (size_t k = stack_first[s]; k < stack_first[s + 1]; k++) {
      const piece *p = &page->pieces[by_stack[k]];
      if (p->kind == LINE_VALUE) starts[count++] = (row_start){page->stacks[s].group, p->base, s};
    }
  }
  qsort(starts, count, sizeof *starts, compare_row_starts);
  for (size_t i = 0; count > 0 && i < n; i++) {
    const piece *p = &page->pieces[i];
    const stack *s = &page->stacks[p->stack];
    if (p->direction < 0 || s->rows || s->drawn_cell || page->wraps[i] == ZPE_SEPARATE_LINE) {
      continue;
    }
    if (starts_row(starts, count, s->group, p->base, ROW_BAND * p->size)) {
      page->wraps[i] = ZPE_SEPARATE_LINE;
    }
  }
  free(starts);
  return 1;
}

/* The lines of the narrow stacks that go on from the line above break
   where the cells of ROW_CELLS other stacks of their group start. */
static int break_at_cell_starts(page_layout *page) {
  const size_t n = page->piece_count;
  row_start *starts = malloc((n ? n : 1) * sizeof *starts);
  if (starts == NULL) return 0;
  size_t count = 0;
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    if (p->direction < 0 || page->wraps[i] != ZPE_SEPARATE_LINE) continue;
    starts[count++] = (row_start){page->stacks[p->stack].group, p->base, p->stack};
  }
  qsort(starts, count, sizeof *starts, compare_row_starts);
  for (size_t i = 0; i < n; i++) {
    const piece *p = &page->pieces[i];
    const stack *s = &page->stacks[p->stack];
    if (p->direction < 0 || s->drawn_cell || !s->beside || page->wraps[i] == ZPE_SEPARATE_LINE ||
        s->column_stops[0] - s->start >= WRAP_WIDTH * p->size) {
      continue;
    }
    const float tolerance = ROW_BAND * p->size;
    size_t cells = 0, seen = SIZE_MAX;
    for (size_t k = first_start(starts, count, s->group, p->base, tolerance);
         k < count && starts[k].group == s->group && starts[k].base <= p->base + tolerance &&
         cells < ROW_CELLS;
         k++) {
      if (starts[k].stack == p->stack || starts[k].stack == seen) continue;
      seen = starts[k].stack;
      cells++;
    }
    if (cells >= ROW_CELLS) page->wraps[i] = ZPE_SEPARATE_LINE;
  }
  free(starts);
  return 1;
}

int zpe_break_rows(page_layout *page) {
  const size_t *by_stack = page->by_stack, *stack_first = page->stack_first;
  for (size_t s = 0; s < page->piece_count; s++) {
    page->stacks[s].rows =
        stack_first[s + 1] > stack_first[s] &&
        column_of_rows(page, &by_stack[stack_first[s]], stack_first[s + 1] - stack_first[s]);
  }
  return break_at_rows(page, by_stack, stack_first) && break_at_cell_starts(page);
}
