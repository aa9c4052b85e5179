/* The cells the page draws: a stack whose lines its borders enclose, a side
 * rule on its left and on its right running down all of them, and a rule or
 * a band's edge above its first line and below its last, no further than
 * where the sides end: the rules of the row it stands in. Such a cell is
 * read whole, its lines wrapping inside its borders, whatever the cells
 * beside it hold: the table's rows are drawn, and a column of values beside
 * it says nothing of them (wraps.c).
 *
 * Reads `pieces`, `sorted`, the stacks and the rules; adds each stack's
 * `drawn_cell` and `ceiling`. */

#include <math.h>
#include <stdlib.h>

#include "page_layout.h"

/* Across, the nearest line above the piece sorted at `at` (`step` -1) or
   below it (+1) that stands over or under [start, stop]: no rule of the
   cell lies past its baseline above, or its ascent below. +-INFINITY when
   there is none. */
static float nearest_line(const page_layout *page, size_t at, int step, float start, float stop) {
  const piece *x = &page->pieces[page->sorted[at]];
  for (size_t scanned = 1; scanned <= MAX_SCAN; scanned++) {
    if (step > 0 ? at + scanned >= page->piece_count : scanned > at) break;
    const piece *y = &page->pieces[page->sorted[step > 0 ? at + scanned : at - scanned]];
    if (y->direction != x->direction) break;
    if (fabsf(y->base - x->base) < ROW_BAND * x->size) continue;
    if (fminf(y->stop, stop) > fmaxf(y->start, start)) {
      return step > 0 ? y->base + ASCENT * y->size : y->base;
    }
  }
  return step > 0 ? -INFINITY : INFINITY;
}

/* The rule above the stack when the page's borders enclose it, and no other
   line between them; NULL otherwise. `rank` gives each piece's place among
   the sorted ones. */
static const framed_rule *ceiling_of(const page_layout *page, size_t s, const size_t *rank) {
  const size_t first = page->stack_first[s], end = page->stack_first[s + 1];
  const piece *top = &page->pieces[page->by_stack[first]];
  const piece *bottom = &page->pieces[page->by_stack[end - 1]];
  const int d = top->direction;
  if (d < 0 || page->sides[d].count == 0 || page->rows[d].count == 0) return NULL;
  float start = INFINITY, stop = -INFINITY;
  for (size_t k = first; k < end; k++) {
    const piece *p = &page->pieces[page->by_stack[k]];
    start = fminf(start, p->start);
    stop = fmaxf(stop, p->stop);
  }
  const float high = top->base + ASCENT * top->size / 2;
  const framed_rule *left = zpe_side_left_of(page, d, start, bottom->base, high);
  const framed_rule *right = zpe_side_right_of(page, d, stop, bottom->base, high);
  if (left == NULL || right == NULL) return NULL;
  /* The row the sides run down and no other line crosses. */
  const float reach = CELL_REACH * top->size;
  const float inside_start = left->hi, inside_stop = right->lo;
  const float roof =
      fminf(fminf(left->high, right->high) + reach,
            nearest_line(page, rank[page->by_stack[first]], -1, inside_start, inside_stop));
  const float ground =
      fmaxf(fmaxf(left->low, right->low) - reach,
            nearest_line(page, rank[page->by_stack[end - 1]], 1, inside_start, inside_stop));
  const float ascent = top->base + ASCENT * top->size;
  const float descent = bottom->base - DESCENT * bottom->size;
  const framed_rule *ceiling = zpe_row_rule_between(page, d, roof, ascent, start, stop);
  if (ceiling == NULL || !(zpe_row_rule_between(page, d, descent, ground, start, stop) ||
                           zpe_cell_rule_between(page, d, bottom->base, descent, start, stop))) {
    return NULL;
  }
  return ceiling;
}

int zpe_mark_drawn_cells(page_layout *page) {
  const size_t n = page->piece_count;
  size_t *rank = malloc((n ? n : 1) * sizeof *rank);
  if (rank == NULL) return 0;
  for (size_t k = 0; k < n; k++) rank[page->sorted[k]] = k;
  for (size_t s = 0; s < n; s++) {
    stack *st = &page->stacks[s];
    const framed_rule *ceiling =
        page->pieces[s].stack == s && st->count > 0 ? ceiling_of(page, s, rank) : NULL;
    st->drawn_cell = ceiling != NULL;
    st->ceiling = ceiling != NULL ? ceiling->low : NAN;
  }
  free(rank);
  return 1;
}
