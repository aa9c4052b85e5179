#ifndef ZEPHANE_PDF_LETTERS_LETTERS_H
#define ZEPHANE_PDF_LETTERS_LETTERS_H

/* The letters of a page, made from its glyphs' characters before any
 * region is read, as mature text readers make them (letters.c): a white
 * space glyph reads as a space, which the gap rule and the layout turn into
 * a word gap or a line's end; an accent drawn over or just before a letter
 * is composed with it (accents.c); a bitmap font's code with no character
 * of its own is read by its encoding (tex_codes.c); dot leaders are no
 * words, and what stands after them is a value of its own (leaders.c, read
 * by the gap rule); the hyphen TeX adds where it breaks a word at a line's
 * end is no letter of the word (hyphens.c, read once the lines' wraps are
 * known). Pure functions over placed characters, which call nothing of the
 * PDF library. */

#include <stddef.h>
#include <stdint.h>

#include "separations.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The glyphs drawn as parts of the page's letters (their accents), taken
   out of its characters: each letter's `mark` gives the first of its own,
   and each mark's `mark` the next. */
typedef struct zpe_marks {
  zpe_raw_char *items;
  size_t count, capacity;
} zpe_marks;

void zpe_free_marks(zpe_marks *marks);

/* Makes the letters of the characters [0, count), in content order, in
   place: the characters left come first, and their count is returned;
   SIZE_MAX when memory runs out. The accents composed go to `marks`. */
size_t zpe_make_letters(zpe_raw_char *chars, size_t count, zpe_marks *marks);

/* accents.c */

/* The combining accent that the character `c` draws (itself for a
   combining accent of those that compose Latin letters, that of a spacing
   accent: "´" gives U+0301); 0 for any other character. */
uint32_t zpe_accent_of(uint32_t c);
/* The one character `letter` with `accent` (a combining accent) is, 0 when
   Unicode has none. A dotless i or j takes the accent as i or j does. */
uint32_t zpe_composed(uint32_t letter, uint32_t accent);
/* Whether `accent` is drawn over `letter` or just before it, at its place,
   on its line. */
int zpe_accent_over(const zpe_raw_char *accent, const zpe_raw_char *letter);

/* leaders.c: leader[i] receives 1 where character i is a dot of a leader,
   0 elsewhere. */
void zpe_mark_leaders(const zpe_raw_char *chars, size_t count, uint8_t *leader);
/* Whether the characters [0, count) hold a leader. */
int zpe_holds_leader(const zpe_raw_char *chars, size_t count);

/* hyphens.c: whether `c` is a hyphen, drawn or soft; a letter of the Latin
   scripts, capital or small; and, for the characters [0, count) read in
   `order` with the `separations` the layout gave them, which hyphens the
   line's end added to the word it cuts: added[i] receives 1 for those, 0
   for every other character. */
int zpe_is_hyphen(uint32_t c);
int zpe_is_letter(uint32_t c);
void zpe_mark_added_hyphens(const zpe_raw_char *chars, size_t count, const size_t *order,
                            const uint8_t *separations, uint8_t *added);

/* tex_codes.c */

/* How a simple font's codes are read. */
typedef enum zpe_code_reading {
  ZPE_CODES_MAPPED,       /* by its character map, as MuPDF reads them */
  ZPE_CODES_TEX_T1,       /* a TeX bitmap font in the T1 encoding */
  ZPE_CODES_TEX_LIGATURES /* a TeX bitmap font whose encoding shows only in its ligatures */
} zpe_code_reading;
/* The reading of a font whose encoding names its glyphs `names` by code
   (NULL where it names none), a Type 3 font or not. */
zpe_code_reading zpe_code_reading_of(const char *const names[256], int type3);
/* What the code `code` named `name` (NULL for none) reads as in a font read
   `reading`: its letters, at most three, ended by 0; NULL where the font's
   character map holds. */
const uint32_t *zpe_code_letters(zpe_code_reading reading, unsigned code, const char *name);

typedef struct zpe_composition {
  uint16_t accent, letter, composed;
} zpe_composition;
extern const zpe_composition zpe_compositions[];
extern const size_t zpe_composition_count;

#ifdef __cplusplus
}
#endif

#endif
