/* Making a page's letters from its glyphs' characters (letters.h). */

#include "letters.h"

#include <stdlib.h>

void zpe_free_marks(zpe_marks *marks) {
  free(marks->items);
  marks->items = NULL;
  marks->count = marks->capacity = 0;
}

/* A glyph drawn for a tab or a line's end (a browser engine that maps its
   spaces to tabs) is a space on its line: where the words part, and
   whether into regions, the gaps tell. */
static uint32_t drawn_white_space(uint32_t c) { return c >= 0x09 && c <= 0x0D ? ' ' : c; }

/* `accent` taken out of the characters as a mark of `letter`, after the
   marks it has; 0 when memory runs out. */
static int add_mark(zpe_marks *marks, zpe_raw_char *letter, const zpe_raw_char *accent) {
  if (marks->count == marks->capacity) {
    size_t capacity = marks->capacity ? marks->capacity * 2 : 16;
    zpe_raw_char *items = realloc(marks->items, capacity * sizeof *items);
    if (items == NULL) return 0;
    marks->items = items;
    marks->capacity = capacity;
  }
  zpe_raw_char *mark = &marks->items[marks->count++];
  *mark = *accent;
  mark->mark = 0;
  uint32_t *link = &letter->mark;
  while (*link != 0) link = &marks->items[*link - 1].mark;
  *link = (uint32_t)marks->count;
  return 1;
}

/* The letter that `accent` composes with, NULL for none: a spacing accent
   stands before the letter it is drawn over, a combining one after. */
static zpe_raw_char *accented(zpe_raw_char *accent, zpe_raw_char *previous, zpe_raw_char *next) {
  uint32_t mark = zpe_accent_of(accent->out.code_point);
  if (mark == 0) return NULL;
  zpe_raw_char *first = mark == accent->out.code_point ? previous : next;
  zpe_raw_char *second = first == previous ? next : previous;
  zpe_raw_char *candidates[2] = {first, second};
  for (int k = 0; k < 2; k++) {
    zpe_raw_char *letter = candidates[k];
    if (letter != NULL && zpe_composed(letter->out.code_point, mark) != 0 &&
        zpe_accent_over(accent, letter)) {
      return letter;
    }
  }
  return NULL;
}

size_t zpe_make_letters(zpe_raw_char *chars, size_t count, zpe_marks *marks) {
  size_t kept = 0;
  for (size_t i = 0; i < count; i++) {
    zpe_raw_char *c = &chars[i];
    c->out.code_point = drawn_white_space(c->out.code_point);
    zpe_raw_char *letter =
        accented(c, kept > 0 ? &chars[kept - 1] : NULL, i + 1 < count ? &chars[i + 1] : NULL);
    if (letter == NULL) {
      chars[kept++] = *c;
      continue;
    }
    letter->out.code_point = zpe_composed(letter->out.code_point, zpe_accent_of(c->out.code_point));
    if (!add_mark(marks, letter, c)) return SIZE_MAX;
  }
  return kept;
}
