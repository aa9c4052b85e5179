/* Accents drawn as glyphs of their own. TeX in its default encoding, and
 * other producers whose fonts lack a letter, draw "é" as an acute accent
 * placed over an "e": the accent first, centred over the letter, the pen
 * moved back for the letter. A spacing accent whose middle stands over a
 * letter next to it in content order, on its line, or a combining accent
 * drawn right after its letter, is that letter's accent; other readers
 * compose them, and so does this one where Unicode has the letter whole. An
 * accent drawn in its own advance between two letters ("l´école", typed
 * for an apostrophe) stands over neither and stays a character. */

#include <math.h>

#include "letters.h"
#include "parameters.h"

uint32_t zpe_accent_of(uint32_t c) {
  switch (c) {
    case 0x60:
    case 0x2CB:
      return 0x300; /* grave */
    case 0xB4:
    case 0x2CA:
      return 0x301; /* acute */
    case 0x5E:
    case 0x2C6:
      return 0x302; /* circumflex */
    case 0x7E:
    case 0x2DC:
      return 0x303; /* tilde */
    case 0xAF:
    case 0x2C9:
      return 0x304; /* macron */
    case 0x2D8:
      return 0x306; /* breve */
    case 0x2D9:
      return 0x307; /* dot above */
    case 0xA8:
      return 0x308; /* diaeresis */
    case 0x2DA:
      return 0x30A; /* ring */
    case 0x2DD:
      return 0x30B; /* double acute */
    case 0x2C7:
      return 0x30C; /* caron */
    case 0xB8:
      return 0x327; /* cedilla */
    case 0x2DB:
      return 0x328; /* ogonek */
    case 0x300:
    case 0x301:
    case 0x302:
    case 0x303:
    case 0x304:
    case 0x306:
    case 0x307:
    case 0x308:
    case 0x30A:
    case 0x30B:
    case 0x30C:
    case 0x327:
    case 0x328:
      return c;
    default:
      return 0;
  }
}

uint32_t zpe_composed(uint32_t letter, uint32_t accent) {
  if (letter == 0x131) letter = 'i';
  if (letter == 0x237) letter = 'j';
  size_t low = 0, high = zpe_composition_count;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    const zpe_composition *c = &zpe_compositions[middle];
    if (c->accent < accent || (c->accent == accent && c->letter < letter)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == zpe_composition_count) return 0;
  const zpe_composition *found = &zpe_compositions[low];
  return found->accent == accent && found->letter == letter ? found->composed : 0;
}

static float along(const float dir[2], const float p[2]) { return dir[0] * p[0] + dir[1] * p[1]; }

static float across(const float dir[2], const float p[2]) { return dir[0] * p[1] - dir[1] * p[0]; }

int zpe_accent_over(const zpe_raw_char *accent, const zpe_raw_char *letter) {
  const float *dir = letter->dir;
  if (dir[0] * accent->dir[0] + dir[1] * accent->dir[1] < SAME_DIRECTION_COSINE) return 0;
  float size = fmaxf(letter->out.font_size, 1.0f);
  if (fabsf(across(dir, accent->out.origin) - across(dir, letter->out.origin)) >
      ACCENT_RISE * size) {
    return 0;
  }
  float middle = (along(dir, accent->out.origin) + along(dir, accent->end)) / 2;
  float start = along(dir, letter->out.origin), stop = along(dir, letter->end);
  float reach = ACCENT_REACH * size;
  return middle >= fminf(start, stop) - reach && middle <= fmaxf(start, stop) + reach;
}
