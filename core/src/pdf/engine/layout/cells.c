/* The cells the page draws: a stack whose lines its borders enclose, a side
 * rule on its left and on its right running down all of them, and a rule or
 * a band's edge above its first line and below its last, no further than
 * where the sides end: the rules of the row it stands in. Such a cell is
 * read whole, its lines wrapping inside its borders, whatever the cells
 * beside it hold: the table's rows are drawn, and a column of values beside
 * it says nothing of them (wraps.c). */

#include <math.h>

#include "page_layout.h"

/* The cell's rules above and below lie within CELL_REACH of where its side
   rules end. */
#define CELL_REACH 0.5f

static int encloses(const page_layout *page, size_t s) {
  const size_t first = page->stack_first[s], end = page->stack_first[s + 1];
  const piece *top = &page->pieces[page->by_stack[first]];
  const piece *bottom = &page->pieces[page->by_stack[end - 1]];
  const int d = top->direction;
  if (d < 0 || page->sides[d].count == 0 || page->rows[d].count == 0) return 0;
  float start = INFINITY, stop = -INFINITY;
  for (size_t k = first; k < end; k++) {
    const piece *p = &page->pieces[page->by_stack[k]];
    start = fminf(start, p->start);
    stop = fmaxf(stop, p->stop);
  }
  const float high = top->base + ASCENT * top->size / 2;
  const framed_rule *left = zpe_side_left_of(page, d, start, bottom->base, high);
  const framed_rule *right = zpe_side_right_of(page, d, stop, bottom->base, high);
  if (left == NULL || right == NULL) return 0;
  /* The rows the sides run down: the cell lies between two of their rules. */
  const float reach = CELL_REACH * top->size;
  const float sides_low = fmaxf(left->low, right->low) - reach;
  const float sides_high = fminf(left->high, right->high) + reach;
  return zpe_row_rule_between(page, d, sides_high, top->base + ASCENT * top->size, start, stop) &&
         zpe_row_rule_between(page, d, bottom->base - DESCENT * bottom->size, sides_low, start,
                              stop);
}

void zpe_mark_drawn_cells(page_layout *page) {
  for (size_t s = 0; s < page->piece_count; s++) {
    stack *st = &page->stacks[s];
    st->drawn_cell = page->pieces[s].stack == s && st->count > 0 && encloses(page, s);
  }
}
