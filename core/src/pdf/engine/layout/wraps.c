/* Where a line wraps onto the next one of its stack: the next one lies one
 * line below, single to one and a half spaced (WRAP_STEP_MIN to
 * WRAP_STEP_MAX), in the same size, starting where the line starts (up to
 * WRAP_ALIGN after it, or WRAP_INDENT before it for a paragraph's indented
 * first line); the words on both sides could be one sentence; and its first
 * word would not have fitted on the line, with a space as wide as theirs
 * (from WRAP_SPACE to SPACE_MAX), before the line's right edge (edges.c),
 * or, where nothing sets it, before where a wrap above it shows the stack
 * ends; a line that ends with a word its hyphen cuts goes on whatever its
 * edge. A line that opens with a field label ("Courriel :", "Tél. :") starts
 * a line of its own however full the line before it is; so does a whole
 * value after another (a date under a date) and a rule drawn in characters.
 * The last line of a column goes on at the top of the next column of its
 * page in the same way. Every other line's end stays one.
 *
 * Reads `pieces`, the stacks with their lines and the edges (edges.c);
 * adds `wraps` and `above`. */

#include <math.h>
#include <stdlib.h>

#include "letters.h"
#include "page_layout.h"

static int is_digit(uint32_t c) { return c >= '0' && c <= '9'; }

static int is_capital(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

/* The next piece lies one line below, starts where this one does and shows
   the same size in the same direction. */
static int continues(const piece *line, const piece *next) {
  if (line->direction < 0 || next->direction != line->direction) return 0;
  if (fabsf(next->size - line->size) > WRAP_SIZE_TOLERANCE * line->size) return 0;
  float down = line->base - next->base;
  if (down < WRAP_STEP_MIN * line->size || down > WRAP_STEP_MAX * line->size) return 0;
  float shift = next->start - line->start;
  return shift <= WRAP_ALIGN * line->size && shift >= -WRAP_INDENT * line->size;
}

/* The words on both sides could be one sentence: not a name after a name,
   a label, a value after a value, nor a rule drawn in characters, nor a
   form's line whose dots lead from its label to its value. A line
   that goes on from the one above holds a part of what they hold together
   ("3700 0100 0945" in an IBAN), never one whole value, and so does one
   whose last word is a value cut short ("02/09/"). A whole date or e-mail
   under a word of digits ("K00012345") is a value of its own, and so is one
   alone on its line: a card's e-mail over its street. */
static int could_go_on(const piece *line, const piece *next, int line_goes_on) {
  if (next->opens_label || line->kind == LINE_DRAWN || next->kind == LINE_DRAWN) return 0;
  if (line->holds_leader || next->holds_leader) return 0;
  if (next->opens_title && line->ends_capitalised) return 0;
  if (line->ends_digits && next->opens_value && !line->ends_broken) return 0;
  if (!line_goes_on && line->one_word && line->opens_value && line->kind == LINE_VALUE) return 0;
  return line_goes_on || line->ends_broken ||
         !(line->kind == LINE_VALUE && next->kind == LINE_VALUE);
}

/* A word cut where it did not fit: after a hyphen, inside an e-mail or a
   date, before an address's "@", "." or "-" opening the next line, or
   before the "@" the next line's first word holds ("armelle." then
   "kermarrec@exemple.fr"). */
static int cut_short(const piece *line, const piece *next) {
  if (line->ends_open || line->ends_broken) return 1;
  if (line->ends_local_part && next->opens_at) return 1;
  int joiner = next->first_code == '@' || next->first_code == '.' || next->first_code == '-' ||
               next->first_code == '_';
  return joiner && next->second_code != 0 && !zpe_is_white_space(next->second_code);
}

/* The word alone on its line and the next line's first word could be one
   value: digits after digits, or the pieces of an address (the cell's text
   so far holds its "@", or one of the two words an "@" or a dot inside),
   no capital after them. */
static int value_goes_on(const piece *line, const piece *next, int address_open) {
  if (is_digit(line->last_code) && is_digit(next->first_code)) return 1;
  return (address_open || line->ends_address || next->opens_address) &&
         !is_capital(next->first_code);
}

/* The space the line and the next one set between their words; WRAP_SPACE
   for two words alone. */
static float space_between(const piece *line, const piece *next) {
  const float space = fminf(line->space, next->space);
  if (isinf(space)) return WRAP_SPACE * line->size;
  return fminf(fmaxf(space, WRAP_SPACE * line->size), SPACE_MAX * line->size);
}

/* What the lines of a stack above the next one tell of it: whether the
   text that goes on to it holds an "@", and how narrow the stack is (a
   line that wrapped would have run past `narrower_than` with its next
   word), INFINITY while no line wrapped. */
typedef struct flow {
  int address_open;
  float narrower_than;
} flow;

/* What separates the line from the next one: a line's end, a wrap, or a
   join. Where nothing else sets the line's edge (the widest line of a
   cell), the width the wraps above leave the stack sets it. */
static zpe_separation wrap_at_edge(const piece *line, const piece *next, line_edge edge,
                                   flow above) {
  /* A word a hyphen cuts at the line's end goes on on the next line,
     wherever its edge: a word is cut only where it did not fit. So does a
     number cut at its own hyphen, its digits going on in digits. */
  if ((line->ends_cut_word && zpe_is_letter(next->first_code)) ||
      (line->ends_cut_number && is_digit(next->first_code))) {
    return ZPE_SEPARATE_JOIN;
  }
  if (edge.runs_past) return cut_short(line, next) ? ZPE_SEPARATE_JOIN : ZPE_SEPARATE_LINE;
  if (isinf(edge.edge) && line->stop < above.narrower_than) edge.edge = above.narrower_than;
  if (isinf(edge.edge)) return ZPE_SEPARATE_LINE;
  if (!(line->stop + space_between(line, next) + next->first_word > edge.edge)) {
    return ZPE_SEPARATE_LINE;
  }
  if (cut_short(line, next)) return ZPE_SEPARATE_JOIN;
  /* A word alone on its line that even the next letter would not have
     fitted after, before the cell's border or else the column's edge: a
     value cut where it ran out of room, digits going on in digits, an
     address or an identifier in its next piece. A word that fills its
     column as it is (the longest of its column) goes on in the next one. */
  float border = isinf(edge.border) ? edge.edge : edge.border;
  if (line->one_word && line->stop + next->first_advance > border &&
      value_goes_on(line, next, above.address_open)) {
    return ZPE_SEPARATE_JOIN;
  }
  return ZPE_SEPARATE_WRAP;
}

/* What separates the line from the next one of its stack. */
static zpe_separation wrap_between(const page_layout *page, size_t line_index, size_t next_index,
                                   flow above) {
  const piece *line = &page->pieces[line_index], *next = &page->pieces[next_index];
  const int line_goes_on = page->wraps[line_index] != ZPE_SEPARATE_LINE;
  if (!continues(line, next) || !could_go_on(line, next, line_goes_on)) return ZPE_SEPARATE_LINE;
  return wrap_at_edge(line, next, zpe_right_edge(page, line_index, next_index), above);
}

zpe_separation zpe_wrap_to_next_column(const page_layout *page, size_t line_index,
                                       size_t next_index) {
  const piece *line = &page->pieces[line_index], *next = &page->pieces[next_index];
  if (line->direction < 0 || next->direction != line->direction ||
      fabsf(next->size - line->size) > WRAP_SIZE_TOLERANCE * line->size ||
      !could_go_on(line, next, page->wraps[line_index] != ZPE_SEPARATE_LINE)) {
    return ZPE_SEPARATE_LINE;
  }
  const flow above = {line->holds_at, INFINITY};
  return wrap_at_edge(line, next, zpe_column_edge(page, line_index), above);
}

int zpe_mark_wraps(page_layout *page) {
  const size_t n = page->piece_count;
  const size_t *by_stack = page->by_stack, *stack_first = page->stack_first;
  page->wraps = malloc(n ? n : 1);
  page->above = malloc((n ? n : 1) * sizeof *page->above);
  if (page->wraps == NULL || page->above == NULL) return 0;
  for (size_t s = 0; s < n; s++) {
    flow above = {0, INFINITY};
    for (size_t k = stack_first[s]; k < stack_first[s + 1]; k++) {
      const size_t i = by_stack[k], up = k > stack_first[s] ? by_stack[k - 1] : SIZE_MAX;
      const piece *p = &page->pieces[i];
      page->above[i] = up;
      page->wraps[i] =
          up == SIZE_MAX ? (uint8_t)ZPE_SEPARATE_LINE : (uint8_t)wrap_between(page, up, i, above);
      if (page->wraps[i] == ZPE_SEPARATE_WRAP) {
        const piece *line = &page->pieces[up];
        above.narrower_than =
            fminf(above.narrower_than, line->stop + space_between(line, p) + p->first_word);
      }
      above.address_open =
          p->holds_at || (above.address_open && page->wraps[i] != ZPE_SEPARATE_LINE);
    }
  }
  return 1;
}
