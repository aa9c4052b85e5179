#ifndef ZEPHANE_PDF_LAYOUT_PAGE_LAYOUT_H
#define ZEPHANE_PDF_LAYOUT_PAGE_LAYOUT_H

/* What the files of the layout share: the page as they read it, step by
 * step. Its lines are cut into pieces where a gap parts two regions
 * (gaps.c); a piece is measured and its words told (line_cuts.c, line_words.c);
 * pieces right above one another make a stack, a column or a cell
 * (stacks.c), which the page's borders may enclose (cells.c); a stack's
 * right edge comes from its lines, a cell's border or the page's margins
 * (edges.c); a line wraps onto the next one of its stack when the words on
 * both sides could be one sentence and the next one's first word would not
 * have fitted (wraps.c); and the page is read region by region, a table row
 * by row (reading_order.c).
 *
 * The stages in order (layout.c), and what each reads and adds to the page:
 *
 *   stage            reads                                adds
 *   directions.c     each line's first character          directions
 *   rules.c          the page's shapes, directions        sides, rows, page, drawn_order
 *   gaps.c           chars, separations, sides            line ends in separations
 *   line_cuts.c      chars, separations                   pieces, measured
 *     line_words.c   a piece's chars                      its kind and what its words hold
 *   margins.c        pieces, page                         right_margin
 *   stacks.c         pieces, rules                        sorted, parent, piece.stack, stacks,
 *                                                         by_stack, stack_first
 *   cells.c          stacks, sorted, rules                stack.drawn_cell, stack.ceiling
 *   edges.c          pieces, stacks, sides, right_margin, (answers wraps.c)
 *                    wraps above the line
 *   wraps.c          stacks, edges                        wraps, above
 *   rows.c           stacks, wraps                        stack.rows, line ends in wraps
 *   reading_order.c  stacks, wraps, drawn_order           the order; separations rewritten
 *
 * Its numbers are in parameters.h. Lengths are in font sizes of the text
 * they concern unless said otherwise; positions are measured along and
 * across the baseline of each direction the page's text runs in. */

#include <stddef.h>
#include <stdint.h>

#include "layout.h"
#include "parameters.h"

typedef struct text_direction {
  float dir[2];
  int along_axis; /* rules drawn along the page's axes run along or across it */
} text_direction;

/* A rule as a direction sees it. */
typedef struct framed_rule {
  float lo, hi;    /* along */
  float low, high; /* across */
  int band_edge;   /* the edge of a filled band, not a drawn line */
} framed_rule;

typedef struct framed_rules {
  framed_rule *items; /* sorted by `lo` for sides, by `low` for rows */
  size_t count;
} framed_rules;

/* What a piece's words hold (line_words.c). */
typedef enum {
  LINE_WORDS, /* words that may go on in a sentence */
  LINE_VALUE, /* one whole value: a number, a date, a telephone, an e-mail, a code */
  LINE_DRAWN  /* no letter and no digit: a rule drawn in characters */
} line_kind;

typedef struct piece {
  size_t first, end; /* its characters */
  size_t head, tail; /* its first shown character, and the one after its last */
  int direction;     /* -1 when it shows nothing */
  float start, stop; /* along: the first origin, the furthest pen */
  float base;        /* across: the baseline */
  float size;
  float first_word;    /* the width of its first word */
  float first_advance; /* of its first character */
  float space;         /* its narrowest gap between words, INFINITY for one word */
  uint32_t first_code, second_code, last_code;
  uint8_t kind;             /* line_kind */
  uint8_t one_word;         /* nothing but white space after its first word */
  uint8_t opens_label;      /* it opens with a field label ("Courriel :") */
  uint8_t opens_title;      /* it opens with a civil title ("Mme", "M.") before a name */
  uint8_t ends_capitalised; /* its last word starts with a capital */
  uint8_t ends_open;        /* it ends with a hyphen */
  uint8_t ends_cut_word;    /* and that hyphen follows a letter: a word cut at the line's end */
  uint8_t ends_cut_number;  /* or a digit: a range or a date cut there ("2023-", "14-03-") */
  uint8_t ends_label;       /* it ends with a colon */
  uint8_t ends_broken;      /* its last word is a value cut short ("jean@", "jean.dupont@exem",
                               "02/09/") */
  uint8_t opens_address;    /* its first word holds an "@", or "." or "_" inside: an address */
  uint8_t ends_address;     /* and its last word */
  uint8_t ends_local_part;  /* its last word may open an e-mail cut before its "@" ("armelle.") */
  uint8_t opens_at;         /* its first word holds an "@" after its first letter */
  uint8_t ends_digits;      /* its last word holds a digit */
  uint8_t opens_value;      /* its first word is a whole date or e-mail */
  uint8_t holds_at;         /* one of its words holds an "@" */
  uint8_t holds_leader;     /* dot leaders lead from its label to its value */
  uint8_t runs_into;        /* it runs into a piece that starts well after it on its row */
  int32_t number;           /* the number it holds alone, of at most three digits; else -1 */
  size_t stack;
} piece;

typedef struct stack {
  size_t count;
  float start; /* the leftmost start */
  float top;   /* the baseline of its first line */
  float size;  /* of its first line */
  /* The furthest ends of its pieces that keep left of the stacks beside it,
     furthest first, and their pieces: a heading over two columns sets
     neither's edge. */
  float stops[KEPT_STOPS];
  size_t widest[KEPT_STOPS];
  /* The same for every stack of its column: the cells above and below it
     that start where it starts and end where the next column starts, a
     table's column row after row. */
  float column_stops[KEPT_STOPS];
  size_t column_widest[KEPT_STOPS];
  float right_bound; /* where the nearest stack beside it on its right starts */
  float left_bound;  /* where the nearest stack beside it on its left ends */
  int beside;        /* another stack stands beside it */
  /* The baselines from the lowest to the highest line of the stacks beside
     it, and whether its lines above or below them run on where those
     stand: the text under a float, whose lines there stand alone. */
  float beside_low, beside_high;
  int runs_under;
  size_t group;   /* the stacks side by side with it, and theirs: one table */
  int rows;       /* each of its lines is a row of its own (rows.c) */
  int labels;     /* each of its lines ends with a colon: the labels of what stands beside */
  int drawn_cell; /* the page's borders enclose its lines (cells.c) */
  float ceiling;  /* across, the rule above a drawn cell: where its row starts */
} stack;

typedef struct page_layout {
  const zpe_raw_char *chars;
  size_t count;
  uint8_t *separations;
  text_direction directions[MAX_DIRECTIONS];
  int direction_count;
  framed_rules sides[MAX_DIRECTIONS]; /* running across the text: cells' sides */
  framed_rules rows[MAX_DIRECTIONS];  /* running along it: between rows */
  float page[2];                      /* width and height, 0 when not known */
  float right_margin[MAX_DIRECTIONS]; /* where lines may run to, along; INFINITY if unknown */
  piece *pieces;
  size_t piece_count;
  size_t *sorted; /* pieces by direction, baseline from the top, start */
  size_t *parent; /* pieces joined into stacks */
  stack *stacks;  /* by the index of the stack's root piece */
  /* Each stack's pieces from its top: by_stack[stack_first[s]] up to
     by_stack[stack_first[s + 1]] for the stack of root piece s. */
  size_t *by_stack;
  size_t *stack_first;
  int drawn_order; /* the characters come in the order the page drew them */
  /* The separation before each piece from the one above it in its stack
     (wraps.c): a wrap, a join, or a line's end that starts a cell. */
  uint8_t *wraps;
  size_t *above; /* that piece, SIZE_MAX for the first of a stack */
} page_layout;

static inline float zpe_along(const float dir[2], const float p[2]) {
  return dir[0] * p[0] + dir[1] * p[1];
}

static inline float zpe_across(const float dir[2], const float p[2]) {
  return dir[0] * p[1] - dir[1] * p[0];
}

static inline int zpe_shows(const page_layout *page, size_t i) {
  return !zpe_is_white_space(page->chars[i].out.code_point);
}

static inline float zpe_overlap(const piece *a, const piece *b) {
  float stop = a->stop < b->stop ? a->stop : b->stop;
  float start = a->start > b->start ? a->start : b->start;
  return stop - start;
}

static inline int zpe_apart(const piece *a, const piece *b, float size) {
  return b->start - a->stop >= BESIDE_GAP * size || a->start - b->stop >= BESIDE_GAP * size;
}

/* Whether the piece of the stack stands where the stacks beside the stack
   stand, rather than under them, as the text under a float. */
static inline int zpe_beside_at(const stack *s, const piece *p) {
  const float band = ROW_BAND * p->size;
  return !s->beside || !s->runs_under ||
         (p->base >= s->beside_low - band && p->base <= s->beside_high + band);
}

size_t zpe_root_of(size_t *parent, size_t i);

/* directions.c: the index of the direction `dir` runs in, added when new;
   -1 when the page has too many. */
int zpe_direction_of(page_layout *page, const float dir[2]);

/* rules.c */
int zpe_frame_shapes(page_layout *page, const zpe_page_shapes *shapes);
/* Whether a side rule lies in the gap [left, right] of a line at `base`. */
int zpe_side_in_gap(const page_layout *page, int direction, float left, float right, float base,
                    float size);
/* The lowest rule or band's edge that runs between the baselines `above`
   and `below`, under the stretch [left, right]; NULL when there is none. */
const framed_rule *zpe_row_rule_between(const page_layout *page, int direction, float above,
                                        float below, float left, float right);
/* Whether a drawn rule runs between the baselines `above` and `below` from
   the side rule left of the stretch [left, right] to the one right of it: a
   cell's floor, however close its text comes to it. */
int zpe_cell_rule_between(const page_layout *page, int direction, float above, float below,
                          float left, float right);
/* The nearest side rule right of `from` that runs from `low` to `high`,
   and the nearest left of `to`; NULL when there is none. */
const framed_rule *zpe_side_right_of(const page_layout *page, int direction, float from, float low,
                                     float high);
const framed_rule *zpe_side_left_of(const page_layout *page, int direction, float to, float low,
                                    float high);

/* gaps.c: cuts the lines where a gap parts two regions. */
int zpe_part_regions(page_layout *page);

/* line_cuts.c: the pieces of the lines, measured. */
int zpe_make_pieces(page_layout *page);

/* line_words.c: what the shown characters [head, tail) of a piece hold. */
void zpe_tell_words(const page_layout *page, piece *p);

/* margins.c: where the lines of each direction may run to. */
void zpe_measure_margins(page_layout *page);

/* stacks.c: pieces sorted, joined into stacks, stacks measured and grouped. */
int zpe_make_stacks(page_layout *page);

/* cells.c: which stacks are cells the page draws. 0 when memory runs out. */
int zpe_mark_drawn_cells(page_layout *page);

/* edges.c: the right edge the line may run to before it wraps onto the next
   one, INFINITY when nothing sets it; the border of its cell, INFINITY
   without one; and whether it is its column's only word that runs past the
   others, which goes on on the next line only as a word cut short. */
typedef struct line_edge {
  float edge, border;
  int runs_past;
} line_edge;
line_edge zpe_right_edge(const page_layout *page, size_t line, size_t next);
/* The same, from the column's other lines alone. */
line_edge zpe_column_edge(const page_layout *page, size_t line);

/* wraps.c: the separation before each piece from the one above it in its
   stack. */
int zpe_mark_wraps(page_layout *page);
/* The separation between the last line of a column and the first line of
   the next column of its page. */
zpe_separation zpe_wrap_to_next_column(const page_layout *page, size_t line, size_t next);

/* rows.c: a line's end where a table's row starts, and each stack's
   `rows`. */
int zpe_break_rows(page_layout *page);

/* reading_order.c: the characters region by region, and the separation
   before each. */
int zpe_order_regions(page_layout *page, size_t *order);

#endif
