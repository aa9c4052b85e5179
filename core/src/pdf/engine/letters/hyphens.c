/* The hyphen at a line's end. TeX and browsers break a word where its
 * syllables allow and draw a hyphen there ("Ke-" on one line, "rangal" on
 * the next); a compound name, a place or an address breaks at its own
 * hyphen ("Le Gall-" then "Quéré", "Pont-" then "l'Abbé",
 * "finistere-" then "habitat.fr"). Which it is cannot always be known.
 * A hyphen is taken for one the line's end added, no letter of its word,
 * when the author marked the place with a soft hyphen, or when it cuts a
 * word of letters alone before a small letter that opens a word of letters
 * alone, as other readers take it; the word then reads whole ("Kerangal").
 * Any other hyphen is the word's own and stays ("Gall-Quéré"). Either way
 * the layout has the word go on across the line's end, and its halves go
 * together. */

#include <string.h>

#include "letters.h"

int zpe_is_hyphen(uint32_t c) { return c == '-' || c == 0x2010 || c == 0xAD; }

int zpe_is_letter(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

/* A small letter of the Latin scripts French names are written in. */
static int is_small_letter(uint32_t c) {
  if (c >= 'a' && c <= 'z') return 1;
  if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
  if (c >= 0x100 && c <= 0x17F) {
    /* Capital and small letters alternate, the capitals on even codes but
       for the runs that start odd. */
    int odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    return odd_capitals ? (c & 1) == 0 : (c & 1) == 1;
  }
  return c == 0x153;
}

static int is_apostrophe(uint32_t c) { return c == '\'' || c == 0x2019; }

/* Punctuation that may end a word of letters: "rangal," "dal." */
static int is_closing(uint32_t c) {
  return c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')';
}

/* The code point of the k-th character in reading order. */
static uint32_t code_at(const zpe_raw_char *chars, const size_t *order, size_t k) {
  return chars[order[k]].out.code_point;
}

/* The word before the hyphen that starts at k in reading order is made of
   letters (an elided article's apostrophe among them), at least one. */
static int letters_before(const zpe_raw_char *chars, const size_t *order,
                          const uint8_t *separations, size_t k) {
  size_t letters = 0;
  while (k > 0) {
    uint32_t c = code_at(chars, order, k - 1);
    if (zpe_is_white_space(c)) break;
    if (!zpe_is_letter(c) && !is_apostrophe(c)) return 0;
    letters++;
    if (separations[order[k - 1]] != ZPE_SEPARATE_NONE) break;
    k--;
  }
  return letters > 0;
}

/* The word that opens at k in reading order starts with a small letter and
   is made of letters, its closing punctuation aside. */
static int letters_after(const zpe_raw_char *chars, const size_t *order, const uint8_t *separations,
                         size_t count, size_t k) {
  if (!is_small_letter(code_at(chars, order, k))) return 0;
  int closed = 0;
  for (size_t j = k; j < count && (j == k || separations[order[j]] == ZPE_SEPARATE_NONE); j++) {
    uint32_t c = code_at(chars, order, j);
    if (zpe_is_white_space(c)) break;
    if (is_closing(c)) {
      closed = 1;
    } else if (closed || !zpe_is_letter(c)) {
      return 0;
    }
  }
  return 1;
}

void zpe_mark_added_hyphens(const zpe_raw_char *chars, size_t count, const size_t *order,
                            const uint8_t *separations, uint8_t *added) {
  memset(added, 0, count ? count : 1);
  for (size_t k = 1; k < count; k++) {
    if (separations[order[k]] != ZPE_SEPARATE_JOIN) continue;
    /* The hyphens right before the join, each right after the one before. */
    size_t first = k;
    int soft = 0;
    while (first > 0 && zpe_is_hyphen(code_at(chars, order, first - 1)) &&
           (first == k || separations[order[first]] == ZPE_SEPARATE_NONE)) {
      first--;
      soft = soft || code_at(chars, order, first) == 0xAD;
    }
    if (first == k || separations[order[first]] != ZPE_SEPARATE_NONE ||
        !letters_before(chars, order, separations, first)) {
      continue;
    }
    if (soft || letters_after(chars, order, separations, count, k)) {
      for (size_t j = first; j < k; j++) added[order[j]] = 1;
    }
  }
}
