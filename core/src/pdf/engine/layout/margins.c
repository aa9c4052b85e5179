/* The page's margins: where its lines may run to. A page's margins are
 * most often alike, so its right one lies as far from the page's edge as
 * the left one; where lines run further, or the page's size is not known,
 * it lies where MARGIN_LINES lines end, the furthest ones, within
 * MARGIN_TOLERANCE of each other.
 *
 * Reads `pieces`, `page` and `directions`; adds `right_margin`. */

#include <math.h>

#include "page_layout.h"

/* The page's extent along `dir`. */
static void page_extent(const page_layout *page, const float dir[2], float *near, float *far) {
  const float corners[4][2] = {
      {0, 0}, {page->page[0], 0}, {0, page->page[1]}, {page->page[0], page->page[1]}};
  *near = INFINITY;
  *far = -INFINITY;
  for (int k = 0; k < 4; k++) {
    float a = zpe_along(dir, corners[k]);
    *near = fminf(*near, a);
    *far = fmaxf(*far, a);
  }
}

void zpe_measure_margins(page_layout *page) {
  float left[MAX_DIRECTIONS], furthest[MAX_DIRECTIONS][MARGIN_LINES], size[MAX_DIRECTIONS];
  for (int k = 0; k < MAX_DIRECTIONS; k++) {
    left[k] = INFINITY;
    size[k] = 1;
    for (int m = 0; m < MARGIN_LINES; m++) furthest[k][m] = -INFINITY;
  }
  for (size_t i = 0; i < page->piece_count; i++) {
    const piece *p = &page->pieces[i];
    if (p->direction < 0) continue;
    int k = p->direction;
    left[k] = fminf(left[k], p->start);
    float stop = p->stop;
    if (stop > furthest[k][0]) size[k] = p->size;
    for (int m = 0; m < MARGIN_LINES; m++) {
      if (stop > furthest[k][m]) {
        float pushed = furthest[k][m];
        furthest[k][m] = stop;
        stop = pushed;
      }
    }
  }
  int sized = page->page[0] > 0 && page->page[1] > 0;
  for (int k = 0; k < page->direction_count; k++) {
    if (isinf(left[k])) continue;
    float reached = furthest[k][MARGIN_LINES - 1];
    float margin = furthest[k][0] - reached <= MARGIN_TOLERANCE * size[k] ? reached : INFINITY;
    if (sized && page->directions[k].along_axis) {
      float near, far;
      page_extent(page, page->directions[k].dir, &near, &far);
      float alike = far - (left[k] - near);
      if (isinf(margin) || margin < alike) margin = alike;
    }
    page->right_margin[k] = margin;
  }
}
