/* Codes that a font's character map does not read. pdfTeX draws a TeX
 * font it has no scalable program for (Computer Modern in the T1 encoding
 * where cm-super is not installed) as a Type 3 font of bitmaps, its glyphs
 * named by their code ("/a27") and no Unicode map: other readers take each
 * code as Latin-1, which reads most letters right, and the ligatures
 * (codes 27 to 31 for "ff" to "ffl") as control characters, so that a name
 * stops at its "ff". Such a font is read in T1 when it has codes past 127,
 * which only T1 of TeX's text encodings has; without them, only the
 * ligatures' codes of T1 and of OT1 (11 to 15) are, as no text of either
 * encoding draws anything else there but the symbols of the other. A
 * glyph named as a ligature ("ff", "f_i") reads as its letters in any
 * font. */

#include <stdlib.h>
#include <string.h>

#include "letters.h"

typedef struct code_letters {
  uint8_t code;
  uint32_t letters[4]; /* ended by 0 */
} code_letters;

/* T1 where it is not Latin-1, and its ligatures. */
static const code_letters t1_codes[] = {
    {0x00, {0x60}},          {0x01, {0xB4}},          {0x02, {0x2C6}},    {0x03, {0x2DC}},
    {0x04, {0xA8}},          {0x05, {0x2DD}},         {0x06, {0x2DA}},    {0x07, {0x2C7}},
    {0x08, {0x2D8}},         {0x09, {0xAF}},          {0x0A, {0x2D9}},    {0x0B, {0xB8}},
    {0x0C, {0x2DB}},         {0x0D, {0x201A}},        {0x0E, {0x2039}},   {0x0F, {0x203A}},
    {0x10, {0x201C}},        {0x11, {0x201D}},        {0x12, {0x201E}},   {0x13, {0xAB}},
    {0x14, {0xBB}},          {0x15, {0x2013}},        {0x16, {0x2014}},   {0x19, {0x131}},
    {0x1A, {0x237}},         {0x1B, {'f', 'f'}},      {0x1C, {'f', 'i'}}, {0x1D, {'f', 'l'}},
    {0x1E, {'f', 'f', 'i'}}, {0x1F, {'f', 'f', 'l'}}, {0x27, {0x2019}},   {0x60, {0x2018}},
    {0x7F, {'-'}},           {0x80, {0x102}},         {0x81, {0x104}},    {0x82, {0x106}},
    {0x83, {0x10C}},         {0x84, {0x10E}},         {0x85, {0x11A}},    {0x86, {0x118}},
    {0x87, {0x11E}},         {0x88, {0x139}},         {0x89, {0x13D}},    {0x8A, {0x141}},
    {0x8B, {0x143}},         {0x8C, {0x147}},         {0x8D, {0x14A}},    {0x8E, {0x150}},
    {0x8F, {0x154}},         {0x90, {0x158}},         {0x91, {0x15A}},    {0x92, {0x160}},
    {0x93, {0x15E}},         {0x94, {0x164}},         {0x95, {0x162}},    {0x96, {0x170}},
    {0x97, {0x16E}},         {0x98, {0x178}},         {0x99, {0x179}},    {0x9A, {0x17D}},
    {0x9B, {0x17B}},         {0x9C, {0x132}},         {0x9D, {0x130}},    {0x9E, {0x111}},
    {0x9F, {0xA7}},          {0xA0, {0x103}},         {0xA1, {0x105}},    {0xA2, {0x107}},
    {0xA3, {0x10D}},         {0xA4, {0x10F}},         {0xA5, {0x11B}},    {0xA6, {0x119}},
    {0xA7, {0x11F}},         {0xA8, {0x13A}},         {0xA9, {0x13E}},    {0xAA, {0x142}},
    {0xAB, {0x144}},         {0xAC, {0x148}},         {0xAD, {0x14B}},    {0xAE, {0x151}},
    {0xAF, {0x155}},         {0xB0, {0x159}},         {0xB1, {0x15B}},    {0xB2, {0x161}},
    {0xB3, {0x15F}},         {0xB4, {0x165}},         {0xB5, {0x163}},    {0xB6, {0x171}},
    {0xB7, {0x16F}},         {0xB8, {0xFF}},          {0xB9, {0x17A}},    {0xBA, {0x17E}},
    {0xBB, {0x17C}},         {0xBC, {0x133}},         {0xBD, {0xA1}},     {0xBE, {0xBF}},
    {0xBF, {0xA3}},          {0xD7, {0x152}},         {0xDF, {'S', 'S'}}, {0xF7, {0x153}},
    {0xFF, {0xDF}},
};

/* The ligatures of T1 and of OT1, where the encoding is not known. */
static const code_letters ligature_codes[] = {
    {0x0B, {'f', 'f'}},      {0x0C, {'f', 'i'}},      {0x0D, {'f', 'l'}}, {0x0E, {'f', 'f', 'i'}},
    {0x0F, {'f', 'f', 'l'}}, {0x1B, {'f', 'f'}},      {0x1C, {'f', 'i'}}, {0x1D, {'f', 'l'}},
    {0x1E, {'f', 'f', 'i'}}, {0x1F, {'f', 'f', 'l'}},
};

typedef struct named_letters {
  const char *name;
  uint32_t letters[4]; /* ended by 0 */
} named_letters;

static const named_letters ligature_names[] = {
    {"ff", {'f', 'f'}},         {"fi", {'f', 'i'}},       {"fl", {'f', 'l'}},
    {"ffi", {'f', 'f', 'i'}},   {"ffl", {'f', 'f', 'l'}}, {"f_f", {'f', 'f'}},
    {"f_i", {'f', 'i'}},        {"f_l", {'f', 'l'}},      {"f_f_i", {'f', 'f', 'i'}},
    {"f_f_l", {'f', 'f', 'l'}},
};

/* Whether `name` is "a" and the decimal `code`: pdfTeX's name of a bitmap glyph. */
static int names_code(const char *name, unsigned code) {
  if (name == NULL || name[0] != 'a' || name[1] == '\0') return 0;
  char *end = NULL;
  unsigned long number = strtoul(name + 1, &end, 10);
  return *end == '\0' && name[1] != '0' && number == code;
}

zpe_code_reading zpe_code_reading_of(const char *const names[256], int type3) {
  if (!type3) return ZPE_CODES_MAPPED;
  int named = 0, high = 0;
  for (unsigned code = 0; code < 256; code++) {
    if (names[code] == NULL || strcmp(names[code], ".notdef") == 0) continue;
    if (!names_code(names[code], code)) return ZPE_CODES_MAPPED;
    named = 1;
    if (code > 127) high = 1;
  }
  if (!named) return ZPE_CODES_MAPPED;
  return high ? ZPE_CODES_TEX_T1 : ZPE_CODES_TEX_LIGATURES;
}

static const uint32_t *letters_in(const code_letters *table, size_t count, unsigned code) {
  for (size_t i = 0; i < count; i++) {
    if (table[i].code == code) return table[i].letters;
  }
  return NULL;
}

const uint32_t *zpe_code_letters(zpe_code_reading reading, unsigned code, const char *name) {
  if (name != NULL) {
    for (size_t i = 0; i < sizeof ligature_names / sizeof *ligature_names; i++) {
      if (strcmp(ligature_names[i].name, name) == 0) return ligature_names[i].letters;
    }
  }
  switch (reading) {
    case ZPE_CODES_TEX_T1:
      return letters_in(t1_codes, sizeof t1_codes / sizeof *t1_codes, code);
    case ZPE_CODES_TEX_LIGATURES:
      return letters_in(ligature_codes, sizeof ligature_codes / sizeof *ligature_codes, code);
    case ZPE_CODES_MAPPED:
      break;
  }
  return NULL;
}
