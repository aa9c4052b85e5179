/* Reading a page region by region: the steps, in order. */

#include "layout.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "page_layout.h"

/* Runs the layout stages over one page_layout, each stage filling fields that later ones read. The
   && chains stop at the first failure, and since the page starts zeroed, free_page can release
   whatever had been allocated by then. */
static void free_page(page_layout *page) {
  for (int k = 0; k < MAX_DIRECTIONS; k++) {
    free(page->sides[k].items);
    free(page->rows[k].items);
  }
  free(page->pieces);
  free(page->sorted);
  free(page->parent);
  free(page->stacks);
  free(page->wraps);
  free(page->above);
  free(page->by_stack);
  free(page->stack_first);
}

int zpe_read_regions(const zpe_raw_char *chars, size_t count, uint8_t *separations,
                     const zpe_page_shapes *shapes, size_t *order) {
  if (count == 0) return 1;
  page_layout page;
  memset(&page, 0, sizeof page);
  page.chars = chars;
  page.count = count;
  page.separations = separations;
  /* INFINITY stands for an unknown margin; the zero left by memset would read as a margin at
     position 0. */
  for (int k = 0; k < MAX_DIRECTIONS; k++) page.right_margin[k] = INFINITY;
  /* A line runs one way: its first shown character gives it. */
  for (size_t i = 0; i < count; i++) {
    if (!zpe_shows(&page, i)) continue;
    /* Called for what it registers, not its result: zpe_frame_shapes needs the directions known
       beforehand. */
    zpe_direction_of(&page, chars[i].dir);
    while (i + 1 < count && separations[i + 1] != ZPE_SEPARATE_LINE) i++;
  }
  int ok = zpe_frame_shapes(&page, shapes) && zpe_part_regions(&page) && zpe_make_pieces(&page);
  if (ok) {
    zpe_measure_margins(&page);
    ok = zpe_make_stacks(&page) && zpe_mark_drawn_cells(&page) && zpe_mark_wraps(&page) &&
         zpe_break_rows(&page) && zpe_order_regions(&page, order);
  }
  free_page(&page);
  return ok;
}
