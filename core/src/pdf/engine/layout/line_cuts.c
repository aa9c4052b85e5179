/* The pieces of a page's lines: each line cut where a gap parts two
 * regions, measured along and across its baseline.
 *
 * Reads the characters, `separations` and `directions`; adds `pieces`,
 * each measured, and what its words hold (line_words.c). */

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "letters.h"
#include "page_layout.h"

/* Splits the page's characters into pieces at each line separation and measures each along and
   across its own baseline. zpe_make_pieces counts the pieces, allocates once, then passes each
   character range to measure_piece, which trims white space at both ends, walks what is left for
   widths and gaps, and ends with zpe_tell_words. */
static void measure_piece(page_layout *page, size_t first, size_t end, piece *p) {
  const zpe_raw_char *chars = page->chars;
  memset(p, 0, sizeof *p);
  p->first = first;
  p->end = end;
  p->direction = -1;
  size_t head = first, tail = end;
  while (head < end && !zpe_shows(page, head)) head++;
  while (tail > head && !zpe_shows(page, tail - 1)) tail--;
  p->head = head;
  p->tail = tail;
  /* A piece of white space alone keeps direction -1, which zpe_measure_margins skips. */
  if (head == end) return;
  p->direction = zpe_direction_of(page, chars[head].dir);
  if (p->direction < 0) return;
  const float *dir = page->directions[p->direction].dir;
  p->ends_open = (uint8_t)zpe_is_hyphen(chars[tail - 1].out.code_point);
  /* For "14-03-" this is '3', so ends_cut_number is set; a lone hyphen gives 0 and sets neither
     flag. */
  const uint32_t before_hyphen =
      p->ends_open && tail - head >= 2 ? chars[tail - 2].out.code_point : 0;
  p->ends_cut_word = (uint8_t)zpe_is_letter(before_hyphen);
  p->ends_cut_number = (uint8_t)(before_hyphen >= '0' && before_hyphen <= '9');
  p->start = zpe_along(dir, chars[head].out.origin);
  p->base = zpe_across(dir, chars[head].out.origin);
  p->size = fmaxf(chars[head].out.font_size, 1.0f);
  p->first_advance = zpe_along(dir, chars[head].end) - p->start;
  p->first_code = chars[head].out.code_point;
  p->second_code = head + 1 < end ? chars[head + 1].out.code_point : 0;
  p->last_code = chars[tail - 1].out.code_point;
  p->stop = p->start;
  float first_word_end = p->start, last_pen = p->start;
  int in_first_word = 1, word_open = 1;
  p->one_word = 1;
  p->space = INFINITY;
  for (size_t i = head; i < tail; i++) {
    if (!zpe_shows(page, i)) {
      in_first_word = word_open = 0;
      continue;
    }
    /* The separation at head comes before the piece, so it must not close the first word. */
    if (i > head && page->separations[i] == ZPE_SEPARATE_SPACE) in_first_word = word_open = 0;
    if (!in_first_word) p->one_word = 0;
    /* Measured from the previous shown character's pen, not from stop, which may lie further
       along. */
    if (!word_open) p->space = fminf(p->space, zpe_along(dir, chars[i].out.origin) - last_pen);
    word_open = 1;
    float pen = zpe_along(dir, chars[i].end);
    last_pen = pen;
    p->stop = fmaxf(p->stop, pen);
    if (in_first_word) first_word_end = fmaxf(first_word_end, pen);
  }
  p->first_word = first_word_end - p->start;
  p->holds_leader = (uint8_t)zpe_holds_leader(&chars[head], tail - head);
  zpe_tell_words(page, p);
}

int zpe_make_pieces(page_layout *page) {
  size_t count = 1;
  /* Starts at 1 like the loop below, so the count matches the pieces written even if
     separations[0] is a line. */
  for (size_t i = 1; i < page->count; i++) count += page->separations[i] == ZPE_SEPARATE_LINE;
  page->pieces = malloc(count * sizeof *page->pieces);
  if (page->pieces == NULL) return 0;
  size_t first = 0;
  /* Runs up to count itself to close the last piece: 9 characters with a line before character 4
     give [0, 4) and [4, 9). */
  for (size_t i = 1; i <= page->count; i++) {
    if (i == page->count || page->separations[i] == ZPE_SEPARATE_LINE) {
      measure_piece(page, first, i, &page->pieces[page->piece_count++]);
      first = i;
    }
  }
  return 1;
}
