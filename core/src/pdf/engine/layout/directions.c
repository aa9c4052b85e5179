/* The directions a page's text runs in.
 *
 * Reads each line's first shown character; adds `directions`. */

#include <math.h>

#include "page_layout.h"

int zpe_direction_of(page_layout *page, const float dir[2]) {
  for (int k = 0; k < page->direction_count; k++) {
    const float *d = page->directions[k].dir;
    if (d[0] * dir[0] + d[1] * dir[1] >= SAME_DIRECTION_COSINE) return k;
  }
  if (page->direction_count == MAX_DIRECTIONS) return -1;
  text_direction *d = &page->directions[page->direction_count];
  d->dir[0] = dir[0];
  d->dir[1] = dir[1];
  d->along_axis = fabsf(dir[0]) < AXIS_TOLERANCE || fabsf(dir[1]) < AXIS_TOLERANCE;
  return page->direction_count++;
}

size_t zpe_root_of(size_t *parent, size_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}
