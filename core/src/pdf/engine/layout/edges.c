/* The right edge a line may run to before its next word goes onto the
 * next line: the border of the cell the line stands in; else the furthest
 * end of the other lines of its stack, when the stack is wide or stands
 * beside another (there, EDGE_LINES of them reach it, the line itself among
 * them, or a rule drawn in characters does, or the line goes on from the
 * one above, else it lies where the next column starts, when that is near;
 * the widest line ends there at the furthest); else, for a block that no
 * other line sets, one with nothing beside it on its right (a sidebar) or a
 * line under a float, the page's margin (margins.c). A line that passes the
 * others by more than EDGE_TOLERANCE sets no edge for them: a word too long
 * for its column runs past it, and so does a line that runs into the next
 * column.
 *
 * Reads `pieces`, the stacks, the side rules, `right_margin` and the
 * `wraps` marked above the line; adds nothing: wraps.c asks it of each
 * line. */

#include <math.h>

#include "page_layout.h"

/* The right edge of the cell whose borders enclose both lines, less the
   padding the text keeps from its left border; INFINITY without one. */
static float cell_edge(const page_layout *page, const piece *line, const piece *next) {
  float low = next->base, high = line->base + ASCENT * line->size / 2;
  const framed_rule *right = zpe_side_right_of(page, line->direction, line->stop, low, high);
  if (right == NULL) return INFINITY;
  float left_text = fminf(line->start, next->start);
  const framed_rule *left = zpe_side_left_of(page, line->direction, left_text, low, high);
  float padding =
      left != NULL ? fminf(fmaxf(left_text - left->hi, 0), PADDING_MAX * line->size) : 0;
  return right->lo - padding;
}

/* The line is its column's only word that runs past the others. A rule
   drawn in characters (a listing's dashes under its heading) is no word: it
   draws the column's width. */
static int runs_past(const page_layout *page, size_t line_index) {
  const stack *s = &page->stacks[page->pieces[line_index].stack];
  const float *stops = s->column_stops;
  const piece *widest = &page->pieces[s->column_widest[0]];
  return stops[0] > stops[1] + EDGE_TOLERANCE * page->pieces[line_index].size && widest->one_word &&
         widest->kind != LINE_DRAWN;
}

static float stack_edge(const page_layout *page, size_t line_index) {
  const piece *line = &page->pieces[line_index];
  const stack *s = &page->stacks[line->stack];
  const float tolerance = EDGE_TOLERANCE * line->size;
  const float *stops = s->column_stops;
  const size_t *widest = s->column_widest;
  /* Blocks far apart (a letter's sender and its addressee) bound nothing of
     each other. */
  int bounded = s->beside && (s->right_bound - stops[0] <= BOUNDING_GAP * line->size ||
                              s->start - s->left_bound <= BOUNDING_GAP * line->size);
  if (!bounded && stops[0] - s->start < WRAP_WIDTH * line->size) return INFINITY;
  int first = runs_past(page, line_index);
  if (first && widest[0] == line_index) return INFINITY;
  /* Where the next column starts, for a stack bounded by it: its widest
     line ends there at the furthest, however far it passes the others. */
  const float next_column =
      bounded && !isinf(s->right_bound) ? s->right_bound - BESIDE_GAP * line->size : INFINITY;
  float others = -INFINITY;
  int reaching = 0, drawn = 0;
  for (int k = first; k < KEPT_STOPS; k++) {
    if (widest[k] == line_index || isinf(stops[k])) continue;
    if (isinf(others)) {
      others = stops[k];
      drawn = page->pieces[widest[k]].kind == LINE_DRAWN;
    }
    if (stops[k] >= others - tolerance) reaching++;
  }
  if (isinf(others) || line->stop > others + tolerance) {
    return line->stop <= next_column ? next_column : INFINITY;
  }
  float edge = fmaxf(others, line->stop);
  /* The line itself reaching the edge tells it too. */
  if (line->stop >= others - tolerance) reaching++;
  /* A line that goes on from the one above stands in text the column wraps:
     its widest line shows how far that text runs. */
  const int flowed = page->wraps[line_index] != ZPE_SEPARATE_LINE;
  if (reaching < EDGE_LINES && !drawn && !flowed && !isinf(next_column)) {
    edge = fmaxf(edge, next_column);
  }
  return edge;
}

line_edge zpe_column_edge(const page_layout *page, size_t line) {
  const stack *s = &page->stacks[page->pieces[line].stack];
  /* A line that runs into the next column runs past its own. */
  line_edge edge = {
      stack_edge(page, line), INFINITY,
      (runs_past(page, line) && s->column_widest[0] == line) || page->pieces[line].runs_into};
  return edge;
}

line_edge zpe_right_edge(const page_layout *page, size_t line, size_t next) {
  const piece *p = &page->pieces[line];
  line_edge edge = zpe_column_edge(page, line);
  if (page->sides[p->direction].count > 0) edge.border = cell_edge(page, p, &page->pieces[next]);
  /* The borders around a cell tell its width, to the space the next word
     would have taken, however short its other lines. */
  const stack *s = &page->stacks[p->stack];
  edge.edge = fminf(edge.edge, edge.border);
  if (s->drawn_cell) edge.edge = fmaxf(edge.edge, edge.border - BORDER_SLACK * p->size);
  /* A line that fills its cell runs past nothing: the border sets its edge. */
  if (!isinf(edge.border) && p->stop <= edge.border + EDGE_TOLERANCE * p->size) {
    edge.runs_past = 0;
  }
  /* A line that runs past the margin says nothing of it. A line with no
     stack beside it on its row, or none on its right (a sidebar), runs to
     the margin. */
  if (isinf(edge.edge) && (!zpe_beside_at(s, p) || !s->beside || isinf(s->right_bound)) &&
      p->stop <= page->right_margin[p->direction] + EDGE_TOLERANCE * p->size) {
    edge.edge = page->right_margin[p->direction];
  }
  return edge;
}
