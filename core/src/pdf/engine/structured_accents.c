/* Accents that a font draws as glyphs of their own (TeX's OT1 fonts place
 * "´" over "e" rather than draw "é"), which MuPDF's structured text leaves
 * apart. The second reading composes them by its own measure: an accent
 * whose middle lies across a letter beside it on its line, with nothing
 * between them, is that letter's accent where Unicode has the letter whole.
 * A spacing accent is drawn before its letter, a combining one after. */

#include "internal.h"
#include "letters.h"

static int starts_line(const zpe_text_char *c) { return (c->flags & ZPE_TEXT_LINE) != 0; }

static float middle_x(const zpe_text_char *c) { return (c->box[0] + c->box[2]) / 2; }

static int stands_over(const zpe_text_char *accent, const zpe_text_char *letter) {
  const float slack = (letter->box[2] - letter->box[0]) * 0.15f;
  const float middle = middle_x(accent);
  return letter->box[0] - slack <= middle && middle <= letter->box[2] + slack;
}

/* The place of the letter the accent at `i` composes with, or `i` for none. */
static size_t accented_letter(const zpe_text_char *chars, size_t count, size_t i, uint32_t mark) {
  const int spacing = mark != chars[i].code_point;
  const int has_next = i + 1 < count && !starts_line(&chars[i + 1]);
  const int has_previous = i > 0 && !starts_line(&chars[i]);
  const size_t next = i + 1, previous = i - 1;
  const size_t candidates[2] = {spacing ? next : previous, spacing ? previous : next};
  const int present[2] = {spacing ? has_next : has_previous, spacing ? has_previous : has_next};
  for (int k = 0; k < 2; k++) {
    if (!present[k]) continue;
    const zpe_text_char *letter = &chars[candidates[k]];
    if ((letter->flags & ZPE_TEXT_MARK) == 0 && zpe_composed(letter->code_point, mark) != 0 &&
        stands_over(&chars[i], letter)) {
      return candidates[k];
    }
  }
  return i;
}

/* Swaps what two neighbours draw; the line and block each starts stay where they were. */
static void swap_glyphs(zpe_text_char *a, zpe_text_char *b) {
  const uint32_t places = ZPE_TEXT_LINE | ZPE_TEXT_BLOCK;
  const uint32_t a_place = a->flags & places, b_place = b->flags & places;
  const zpe_text_char kept = *a;
  *a = *b;
  *b = kept;
  a->flags = (a->flags & ~places) | a_place;
  b->flags = (b->flags & ~places) | b_place;
}

void zpe_compose_text_accents(zpe_text_char *chars, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const uint32_t mark = zpe_accent_of(chars[i].code_point);
    if (mark == 0 || (chars[i].flags & ZPE_TEXT_MARK) != 0) continue;
    const size_t letter = accented_letter(chars, count, i, mark);
    if (letter == i) continue;
    chars[letter].code_point = zpe_composed(chars[letter].code_point, mark);
    chars[i].flags |= ZPE_TEXT_MARK;
    /* The accent comes right before its letter, as the interface gives marks. */
    if (letter < i) swap_glyphs(&chars[letter], &chars[i]);
  }
}
