/* What a piece's words hold, as a reader tells it at a glance: words that
 * may go on in a sentence on the next line, one whole value that ends
 * where the line does (a number, a date, a telephone, an e-mail, an IBAN, a
 * short code), or a rule drawn in characters; whether it opens with a
 * field label; whether its last word is a value cut short.
 *
 * Reads a piece's characters and `separations`; adds to the piece its
 * `kind`, `one_word`, `opens_*`, `ends_*`, `holds_at` and `number`. */

#include <string.h>

#include "page_layout.h"

static int is_digit(uint32_t c) { return c >= '0' && c <= '9'; }

static int is_capital(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x152;
}

/* Letters of the scripts a page is written in, told without tables: what
   is neither ASCII punctuation, Latin-1's signs nor one of the blocks of
   punctuation, symbols, arrows, box drawing and private glyphs. */
static int is_letter(uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return 0;
  if (c >= 0x2000 && c <= 0x2BFF) return 0;
  if (c >= 0x3000 && c <= 0x303F) return 0;
  if (c >= 0xE000 && c <= 0xF8FF) return 0;
  if (c >= 0xFE30 && c <= 0xFE4F) return 0;
  if (c >= 0xFFF0) return 0;
  return 1;
}

/* The civil titles that open a titled name, as code points. */
#define TITLE_MAX 13
static const uint32_t titles[][TITLE_MAX] = {
    {'M', '.'},
    {'M', 'm', 'e'},
    {'M', 'l', 'l', 'e'},
    {'M', 'a', 'd', 'a', 'm', 'e'},
    {'M', 'o', 'n', 's', 'i', 'e', 'u', 'r'},
    {'M', 'a', 'd', 'e', 'm', 'o', 'i', 's', 'e', 'l', 'l', 'e'},
    {'M', 'e'},
    {'M', 'a', 0xEE, 't', 'r', 'e'},
    {'D', 'r'},
    {'D', 'o', 'c', 't', 'e', 'u', 'r'},
    {'P', 'r'},
};

/* What one word holds. */
typedef struct word {
  size_t first_char; /* where it starts among the page's characters */
  size_t length, letters, digits;
  size_t at;        /* its characters before its last "@", or SIZE_MAX */
  size_t after_dot; /* letters after its last "." following the "@" */
  int dot_after_at;
  int grouped; /* only digits and the signs that group them */
  int joined;  /* an "@", or "." or "_" between two of its letters or digits: an address */
  uint32_t first, last;
} word;

static void start_word(word *w, uint32_t c) {
  memset(w, 0, sizeof *w);
  w->at = SIZE_MAX;
  w->grouped = 1;
  w->first = c;
}

static int is_joiner(uint32_t c) { return c == '@' || c == '.' || c == '_'; }

static void add_to_word(word *w, uint32_t c) {
  if (c == '@' || (w->length > 0 && is_joiner(w->last) && (is_digit(c) || is_letter(c)))) {
    w->joined = 1;
  }
  if (is_digit(c)) {
    w->digits++;
  } else if (is_letter(c)) {
    w->letters++;
    if (w->dot_after_at) w->after_dot++;
  } else if (c == '@') {
    w->at = w->length;
    w->dot_after_at = 0;
  } else if (c == '.' && w->at != SIZE_MAX) {
    w->dot_after_at = 1;
    w->after_dot = 0;
  }
  if (!is_digit(c) && c != '.' && c != '/' && c != '-' && c != ',' && c != '+' && c != '(' &&
      c != ')') {
    w->grouped = 0;
  }
  w->last = c;
  w->length++;
}

static int whole_email(const word *w) {
  return w->at != SIZE_MAX && w->at > 0 && w->dot_after_at && w->after_dot >= 2 && w->last != '.' &&
         w->last != '-';
}

/* Digits and the date separators after them, ending with a separator: a
   date cut where it ran out of room ("02/09/"). */
static int date_cut_short(const word *w) {
  return w->grouped && w->digits >= 2 && w->letters == 0 && w->last == '/';
}

/* The word is a whole date: day, month and year parted by one separator
   ("23/04/2011", "1.7.2021"). */
static int whole_date(const page_layout *page, const word *w) {
  size_t group = 0, digits = 0, k = 0;
  uint32_t separator = 0;
  for (; k < w->length; k++) {
    uint32_t c = page->chars[w->first_char + k].out.code_point;
    if (is_digit(c)) {
      if (++digits > 4) return 0;
      continue;
    }
    if ((c != '/' && c != '.' && c != '-') || (separator != 0 && c != separator) || digits == 0 ||
        digits > 2) {
      return 0;
    }
    separator = c;
    group++;
    digits = 0;
  }
  return group == 2 && digits >= 2;
}

/* The word may be the part of an e-mail before its "@", cut short: letters
   or digits then a "." or "_", or such parts joined by them. */
static int local_part(const word *w, int alone) {
  if (w->at != SIZE_MAX || w->letters + w->digits == 0) return 0;
  return w->last == '.' || w->last == '_' || (alone && w->joined);
}

static int is_lower(uint32_t c) { return is_letter(c) && !is_capital(c); }

/* An IBAN's check: its first four characters moved to its end, letters
   read as 10 to 35, the number modulo 97 is 1. */
static int iban_checks(const char *iban, size_t length) {
  if (length < IBAN_MIN || length > IBAN_MAX || !is_capital((uint8_t)iban[0]) ||
      !is_capital((uint8_t)iban[1]) || !is_digit((uint8_t)iban[2]) || !is_digit((uint8_t)iban[3])) {
    return 0;
  }
  unsigned remainder = 0;
  for (size_t k = 0; k < length; k++) {
    char c = iban[(k + 4) % length];
    if (c >= '0' && c <= '9') {
      remainder = (remainder * 10 + (unsigned)(c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      remainder = (remainder * 100 + (unsigned)(c - 'A' + 10)) % 97;
    } else {
      return 0;
    }
  }
  return remainder == 1;
}

/* The piece's words, as the reader of its kind needs them. */
typedef struct words {
  size_t count, letters, digits;
  int all_grouped;
  word first_word, last;
  char compact[IBAN_MAX + 1]; /* its letters and digits, while they fit */
  size_t compact_length;
  int label; /* a colon within the first words */
  int holds_at;
  size_t label_chars;
} words;

static void end_word(words *ws, const word *w) {
  if (ws->count == 0) ws->first_word = *w;
  ws->count++;
  ws->letters += w->letters;
  ws->digits += w->digits;
  if (!w->grouped || w->digits == 0) ws->all_grouped = 0;
  ws->last = *w;
  if (w->at != SIZE_MAX) ws->holds_at = 1;
}

static void read_words(const page_layout *page, const piece *p, words *ws) {
  memset(ws, 0, sizeof *ws);
  ws->all_grouped = 1;
  word w;
  int open = 0;
  for (size_t i = p->head; i < p->tail; i++) {
    uint32_t c = page->chars[i].out.code_point;
    if (!zpe_shows(page, i) || (open && page->separations[i] == ZPE_SEPARATE_SPACE)) {
      if (open) end_word(ws, &w);
      open = 0;
      if (!zpe_shows(page, i)) continue;
    }
    if (!open) {
      start_word(&w, c);
      w.first_char = i;
    }
    open = 1;
    add_to_word(&w, c);
    if (ws->count < LABEL_WORDS && ws->label_chars < LABEL_CHARS) {
      ws->label_chars++;
      if (c == ':') ws->label = 1;
    }
    if (c < 0x80 && (is_digit(c) || is_letter(c))) {
      if (ws->compact_length < IBAN_MAX + 1) ws->compact[ws->compact_length++] = (char)c;
    } else if (c != ' ' && c != '-') {
      ws->compact_length = IBAN_MAX + 1;
    }
  }
  if (open) end_word(ws, &w);
}

static int short_telephone(const word *w) {
  return w->grouped && w->first == '0' && w->length == w->digits &&
         w->digits >= SHORT_TELEPHONE_MIN && w->digits < TELEPHONE_DIGITS;
}

static line_kind kind_of(const words *ws) {
  if (ws->letters == 0 && ws->digits == 0) return LINE_DRAWN;
  int iban = ws->compact_length <= IBAN_MAX && iban_checks(ws->compact, ws->compact_length);
  if (ws->count == 1) {
    const word *w = &ws->first_word;
    if (whole_email(w) || iban) return LINE_VALUE;
    if (w->digits > 0 && w->letters == 0) return short_telephone(w) ? LINE_WORDS : LINE_VALUE;
    if (w->digits > 0 && w->length <= CODE_MAX) return LINE_VALUE;
    return LINE_WORDS;
  }
  if (iban || (ws->all_grouped && ws->digits >= GROUPED_DIGITS)) return LINE_VALUE;
  return LINE_WORDS;
}

/* The word is one of the civil titles. */
static int is_title(const page_layout *page, const word *w) {
  for (size_t t = 0; t < sizeof titles / sizeof *titles; t++) {
    size_t k = 0;
    while (k < TITLE_MAX && titles[t][k] != 0 && k < w->length &&
           page->chars[w->first_char + k].out.code_point == titles[t][k]) {
      k++;
    }
    if (k == w->length && (k == TITLE_MAX || titles[t][k] == 0)) return 1;
  }
  return 0;
}

void zpe_tell_words(const page_layout *page, piece *p) {
  words ws;
  read_words(page, p, &ws);
  p->opens_title = (uint8_t)(ws.count > 1 && is_title(page, &ws.first_word));
  p->ends_capitalised = (uint8_t)(is_capital(ws.last.first) && ws.last.letters > 1);
  p->kind = (uint8_t)kind_of(&ws);
  p->opens_label = (uint8_t)(ws.label && is_capital(ws.first_word.first));
  p->ends_label = (uint8_t)(ws.last.last == ':');
  p->ends_broken =
      (uint8_t)((ws.last.at != SIZE_MAX && !whole_email(&ws.last)) || date_cut_short(&ws.last));
  p->opens_address = (uint8_t)ws.first_word.joined;
  p->ends_address = (uint8_t)ws.last.joined;
  p->ends_local_part = (uint8_t)local_part(&ws.last, ws.count == 1);
  p->opens_at = (uint8_t)(ws.first_word.at != SIZE_MAX && ws.first_word.at > 0 &&
                          (is_lower(ws.first_word.first) || is_digit(ws.first_word.first)));
  p->ends_digits = (uint8_t)(ws.last.digits > 0);
  p->opens_value = (uint8_t)(whole_email(&ws.first_word) || whole_date(page, &ws.first_word));
  p->holds_at = (uint8_t)ws.holds_at;
  p->number = -1;
  if (ws.count == 1 && ws.first_word.digits == ws.first_word.length &&
      ws.first_word.length <= NUMBER_DIGITS) {
    p->number = 0;
    for (size_t i = p->head; i < p->tail; i++) {
      p->number = p->number * 10 + (int32_t)(page->chars[i].out.code_point - '0');
    }
  }
}
