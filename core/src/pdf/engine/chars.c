/* The characters of a page: a device that receives every piece of text the
 * content draws, in content order, with the rules and bands it draws; and
 * the list made from it, read region by region with the generated spaces
 * and line ends; or the text alone, the same characters without their
 * boxes and fonts. */

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "internal.h"
#include "layout.h"
#include "letters.h"
#include "separations.h"

enum { MODE_FILL = 1, MODE_STROKE = 2, MODE_CLIP = 4, MODE_IGNORE = 8 };

typedef zpe_raw_char raw_char;

typedef struct font_entry {
  fz_font *font; /* kept */
  uint32_t flags;
  /* Where a Tf selected it: its descriptor (kept by the run) and the font
     dictionary it was loaded from (kept), NULL when not known. */
  pdf_font_desc *desc;
  pdf_obj *dict;
} font_entry;

/* A tiling pattern being drawn: MuPDF runs its cell once, where the pattern
   matrix puts the cell at the pattern's origin. */
typedef struct tile {
  fz_rect area; /* what the pattern fills, in pattern space */
  fz_rect view; /* the cell, in pattern space */
  float xstep, ystep;
  fz_matrix ctm;     /* pattern space to MuPDF's page space */
  size_t first_char; /* the first character the cell drew */
} tile;

#define MAX_TILE_DEPTH 16

/* Marked content being drawn: where its characters begin, and the one
   character its /ActualText stands for, 0 when it has none such. */
typedef struct marked_span {
  size_t first_char;
  uint32_t actual;
} marked_span;

#define MAX_MARKED_DEPTH 32

/* A glyph as the content shows it, with its advance by the font's widths
   (/Widths, /W), in em. MuPDF places glyphs by those widths but gives only
   the advance of the font program, which a damaged program makes nothing or
   absurd; the glyphs it hands over later are matched against these in
   order. */
typedef struct shown_glyph {
  fz_font *font;
  int gid;
  float advance;
  const uint32_t *letters; /* what its code reads as, NULL where the font's map holds */
} shown_glyph;

/* What a one-byte code of a font shows: its CID (negative for none), glyph
   and advance, looked up once a page, for a page shows the same few codes
   again and again. */
typedef struct shown_code {
  int cid;
  int gid;
  float advance;
  int known;
} shown_code;

/* What the codes of a font selected on the page read as, where its
   character map falls short (zpe_font_letters), and what its one-byte codes
   show. */
typedef struct font_reading {
  pdf_font_desc *desc; /* kept by the run */
  const uint32_t **letters;
  shown_code *codes; /* 256 of them, made at the first show; NULL before */
} font_reading;

/* How far ahead of the first glyph not yet handed over a glyph MuPDF hands
   over is looked for, past glyphs it never drew. */
#define SHOWN_GLYPH_WINDOW 16

typedef struct capture_device {
  fz_device super;
  fz_matrix to_displayed;
  tile tiles[MAX_TILE_DEPTH];
  int tile_depth; /* may exceed MAX_TILE_DEPTH: tiles past it are not followed */
  raw_char *chars;
  size_t count, capacity;
  font_entry *fonts;
  size_t font_count, font_capacity;
  uint32_t glyphs;
  uint32_t text_objects;
  /* Only the text is wanted: boxes are measured only where a tiling pattern
     needs them to place its cell, and neither fonts nor angles are kept. */
  int text_only;
  /* Text drawn in several ways (fill then stroke) arrives once per way with
     the same object; it is held, and kept so its address cannot be reused,
     until other text arrives. */
  fz_text *pending;
  fz_matrix pending_ctm;
  unsigned pending_modes;
  uint32_t pending_text_object;
  zpe_text_spacing pending_spacing;
  /* The spacing of the text MuPDF holds: it hands text over only at the end
     of a text object or a change of graphics state, so where the spacing
     changes between two shows, the text shown before is handed over first. */
  zpe_text_spacing shown_spacing;
  marked_span marked[MAX_MARKED_DEPTH];
  int marked_depth; /* may exceed MAX_MARKED_DEPTH: spans past it are not followed */
  /* The rules drawn on the page, which border the cells of its tables, and
     the areas it fills, which band their rows. */
  zpe_rule *rules;
  size_t rule_count, rule_capacity;
  zpe_rule *bands;
  size_t band_count, band_capacity;
  float page[2]; /* the displayed page's width and height */
  /* Glyphs shown, from the first not yet handed over. */
  shown_glyph *shown;
  size_t shown_first, shown_count, shown_capacity;
  /* The accents taken out of `chars` once they are all captured, each a
     mark of its letter. */
  zpe_marks marks;
  font_reading *readings;
  size_t reading_count, reading_capacity;
  /* A device of another reading given the text as MuPDF shows it, so that
     the page's content is run once for both; owned, NULL for none. */
  fz_device *text_too;
} capture_device;

static uint32_t font_index(fz_context *ctx, capture_device *dev, fz_font *font) {
  for (size_t i = 0; i < dev->font_count; i++) {
    if (dev->fonts[i].font == font) return (uint32_t)i;
  }
  dev->fonts =
      zpe_grow(ctx, dev->fonts, &dev->font_capacity, dev->font_count + 1, sizeof *dev->fonts);
  font_entry *entry = &dev->fonts[dev->font_count];
  memset(entry, 0, sizeof *entry);
  entry->font = fz_keep_font(ctx, font);
  return (uint32_t)dev->font_count++;
}

static void on_begin_text(zpe_run *run) {
  capture_device *dev = run->hook_data;
  dev->text_objects++;
}

static float char_space_em(const zpe_text_spacing *spacing) {
  return spacing->size != 0 ? spacing->char_space / spacing->size : 0;
}

static float word_space_em(const zpe_text_spacing *spacing) {
  return spacing->size != 0 && spacing->one_byte ? spacing->word_space / spacing->size : 0;
}

static int same_spacing(const zpe_text_spacing *a, const zpe_text_spacing *b) {
  return char_space_em(a) == char_space_em(b) && word_space_em(a) == word_space_em(b);
}

static void on_show(fz_context *ctx, pdf_processor *proc, zpe_run *run) {
  capture_device *dev = run->hook_data;
  if (same_spacing(&dev->shown_spacing, &run->spacing)) return;
  zpe_flush_held_text(ctx, proc);
  dev->shown_spacing = run->spacing;
}

/* How far the pen moves past a glyph's advance, in em of the glyph's matrix:
   the character spacing, and the word spacing after a one-byte space. */
static float spacing_after(const zpe_text_spacing *spacing, int ucs) {
  return char_space_em(spacing) + (ucs == ' ' ? word_space_em(spacing) : 0);
}

/* The reading of `font`, NULL when it was not selected. */
static font_reading *reading_of_font(const capture_device *dev, const pdf_font_desc *font) {
  for (size_t i = 0; i < dev->reading_count; i++) {
    if (dev->readings[i].desc == font) return &dev->readings[i];
  }
  return NULL;
}

/* What `code` of `font` shows, from the font's reading where it keeps it. */
static shown_code code_shown(fz_context *ctx, pdf_font_desc *font, font_reading *reading,
                             unsigned int code) {
  shown_code *kept = NULL;
  if (reading != NULL && code < 256) {
    /* Without room for them, the codes are looked up each time. */
    if (reading->codes == NULL) reading->codes = calloc(256, sizeof *reading->codes);
    if (reading->codes != NULL) kept = &reading->codes[code];
  }
  if (kept != NULL && kept->known) return *kept;
  shown_code shown = {pdf_lookup_cmap(font->encoding, code), 0, 0, 1};
  if (shown.cid >= 0) {
    shown.gid = pdf_font_cid_to_gid(ctx, font, shown.cid);
    shown.advance = (float)pdf_lookup_hmtx(ctx, font, shown.cid).w * 0.001f;
  }
  if (kept != NULL) *kept = shown;
  return shown;
}

/* Each code of the string as MuPDF decodes it, one glyph for each code its
   encoding maps to a character. */
static void on_string(fz_context *ctx, zpe_run *run, pdf_font_desc *font,
                      const unsigned char *bytes, size_t size) {
  capture_device *dev = run->hook_data;
  if (font->wmode != 0 || font->font == NULL) return;
  font_reading *reading = reading_of_font(dev, font);
  const uint32_t **letters = reading != NULL ? reading->letters : NULL;
  if (dev->shown_first == dev->shown_count) dev->shown_first = dev->shown_count = 0;
  /* At most one glyph a byte. */
  dev->shown =
      zpe_grow(ctx, dev->shown, &dev->shown_capacity, dev->shown_count + size, sizeof *dev->shown);
  unsigned char *at = (unsigned char *)bytes;
  unsigned char *end = at + size;
  while (at < end) {
    unsigned int code = 0;
    int length = pdf_decode_cmap(font->encoding, at, end, &code);
    at += length > 0 ? length : 1;
    const shown_code shown = code_shown(ctx, font, reading, code);
    if (shown.cid < 0) continue;
    shown_glyph *glyph = &dev->shown[dev->shown_count++];
    glyph->font = font->font;
    glyph->gid = shown.gid;
    glyph->advance = shown.advance;
    glyph->letters = letters != NULL && code < 256 ? letters[code] : NULL;
  }
}

/* The show of a glyph MuPDF hands over; NULL for a glyph no show accounts
   for. */
static const shown_glyph *glyph_shown(capture_device *dev, const fz_text_span *span, int gid) {
  if (span->wmode != 0) return NULL;
  size_t last = dev->shown_first + SHOWN_GLYPH_WINDOW;
  if (last > dev->shown_count) last = dev->shown_count;
  for (size_t i = dev->shown_first; i < last; i++) {
    if (dev->shown[i].font == span->font && dev->shown[i].gid == gid) {
      dev->shown_first = i + 1;
      return &dev->shown[i];
    }
  }
  return NULL;
}

/* What the codes of `font` read as, looked up once a font. */
static void read_font(fz_context *ctx, capture_device *dev, zpe_run *run, const char *name,
                      pdf_font_desc *font) {
  for (size_t i = 0; i < dev->reading_count; i++) {
    if (dev->readings[i].desc == font) return;
  }
  dev->readings = zpe_grow(ctx, dev->readings, &dev->reading_capacity, dev->reading_count + 1,
                           sizeof *dev->readings);
  font_reading *reading = &dev->readings[dev->reading_count];
  reading->desc = font;
  reading->letters = NULL;
  reading->codes = NULL;
  dev->reading_count++;
  reading->letters = zpe_font_letters(ctx, zpe_font_dictionary(ctx, run, name, font));
}

static void on_select_font(fz_context *ctx, zpe_run *run, const char *name, pdf_font_desc *font) {
  capture_device *dev = run->hook_data;
  if (font->font == NULL) return;
  read_font(ctx, dev, run, name, font);
  if (dev->text_only) return;
  const uint32_t index = font_index(ctx, dev, font->font);
  font_entry *entry = &dev->fonts[index];
  entry->flags = (uint32_t)font->flags;
  if (entry->desc == NULL) {
    entry->desc = font;
    entry->dict = pdf_keep_obj(ctx, zpe_font_dictionary(ctx, run, name, font));
  }
}

static int32_t render_mode(unsigned modes) {
  if (modes & MODE_IGNORE) return 3;
  int fill = (modes & MODE_FILL) != 0;
  int stroke = (modes & MODE_STROKE) != 0;
  if (modes & MODE_CLIP) return fill && stroke ? 6 : fill ? 4 : stroke ? 5 : 7;
  return fill && stroke ? 2 : stroke ? 1 : 0;
}

/* The one character an /ActualText of the properties stands for, else 0. */
static uint32_t actual_character(fz_context *ctx, pdf_obj *properties) {
  pdf_obj *actual = pdf_dict_get(ctx, properties, PDF_NAME(ActualText));
  if (!pdf_is_string(ctx, actual)) return 0;
  const char *text = pdf_to_text_string(ctx, actual);
  int rune = 0;
  int length = fz_chartorune(&rune, text);
  return rune > 0 && text[length] == '\0' ? (uint32_t)rune : 0;
}

static void flush_pending(fz_context *ctx, capture_device *dev);

/* Every character shown so far is in the list. */
static void take_held_text(fz_context *ctx, pdf_processor *proc, capture_device *dev) {
  zpe_flush_held_text(ctx, proc);
  flush_pending(ctx, dev);
}

/* A glyph marked with the character it stands for (a browser's soft hyphen
   drawn as a space) reads as that character. */
static void on_begin_marked(fz_context *ctx, pdf_processor *proc, zpe_run *run,
                            pdf_obj *properties) {
  capture_device *dev = run->hook_data;
  uint32_t actual = properties != NULL ? actual_character(ctx, properties) : 0;
  if (actual != 0) take_held_text(ctx, proc, dev);
  if (dev->marked_depth < MAX_MARKED_DEPTH) {
    dev->marked[dev->marked_depth].first_char = dev->count;
    dev->marked[dev->marked_depth].actual = actual;
  }
  dev->marked_depth++;
}

static void on_end_marked(fz_context *ctx, pdf_processor *proc, zpe_run *run) {
  capture_device *dev = run->hook_data;
  if (dev->marked_depth == 0) return;
  if (--dev->marked_depth >= MAX_MARKED_DEPTH) return;
  const marked_span *span = &dev->marked[dev->marked_depth];
  if (span->actual == 0) return;
  take_held_text(ctx, proc, dev);
  if (dev->count == span->first_char + 1)
    dev->chars[span->first_char].out.code_point = span->actual;
}

/* Presentation ligatures are read as the letters they join. */
static const char *ligature_letters(int ucs) {
  switch (ucs) {
    case 0xFB00:
      return "ff";
    case 0xFB01:
      return "fi";
    case 0xFB02:
      return "fl";
    case 0xFB03:
      return "ffi";
    case 0xFB04:
      return "ffl";
    case 0xFB05:
    case 0xFB06:
      return "st";
    default:
      return NULL;
  }
}

static size_t letters_of(int ucs) {
  const char *letters = ligature_letters(ucs);
  return letters != NULL ? strlen(letters) : 1;
}

static uint32_t letter_at(int ucs, size_t k) {
  const char *letters = ligature_letters(ucs);
  return letters != NULL ? (uint32_t)(unsigned char)letters[k] : (uint32_t)ucs;
}

uint32_t zpe_first_letter(int ucs) { return letter_at(ucs, 0); }

/* The k-th letter of the characters of the glyph whose items start at
   `first`. */
static uint32_t item_letter(const fz_text_span *span, int first, size_t k) {
  for (int i = first;; i++) {
    size_t letters = letters_of(span->items[i].ucs);
    if (k < letters) return letter_at(span->items[i].ucs, k);
    k -= letters;
  }
}

/* fminf and fmaxf as the C library answers them (a NaN gives the other value;
   of two equal ones, the first), inlined: the library's are calls, and each
   character's box makes twelve. */
static inline float lower_of(float a, float b) { return b < a || isnan(a) ? b : a; }
static inline float higher_of(float a, float b) { return b > a || isnan(a) ? b : a; }

/* Ascent and descent in em. MuPDF gives the font's bounding box, which for
   the standard fonts reaches well into the neighbouring lines: they are kept
   within 0.9 em above and 0.3 em below the baseline, and fonts with absurd
   metrics get usual ones. */
static void font_extent(fz_context *ctx, fz_font *font, float *ascent, float *descent) {
  float a = lower_of(fz_font_ascender(ctx, font), 0.9f);
  float d = higher_of(fz_font_descender(ctx, font), -0.3f);
  if (!(a > d) || a - d < 0.2f) {
    a = 0.8f;
    d = -0.2f;
  }
  *ascent = a;
  *descent = d;
}

static fz_point point_at(fz_matrix m, float x, float y) {
  return fz_transform_point(fz_make_point(x, y), m);
}

/* The loose box of the part [x0, x1] of a glyph drawn by `m`. */
static void set_box(raw_char *c, fz_matrix m, float x0, float x1, float ascent, float descent) {
  fz_point corners[4] = {point_at(m, x0, descent), point_at(m, x1, descent),
                         point_at(m, x0, ascent), point_at(m, x1, ascent)};
  c->out.box[0] = c->out.box[2] = corners[0].x;
  c->out.box[1] = c->out.box[3] = corners[0].y;
  for (int q = 1; q < 4; q++) {
    c->out.box[0] = lower_of(c->out.box[0], corners[q].x);
    c->out.box[1] = lower_of(c->out.box[1], corners[q].y);
    c->out.box[2] = higher_of(c->out.box[2], corners[q].x);
    c->out.box[3] = higher_of(c->out.box[3], corners[q].y);
  }
}

static void add_char(fz_context *ctx, capture_device *dev, const raw_char *c) {
  dev->chars = zpe_grow(ctx, dev->chars, &dev->capacity, dev->count + 1, sizeof *dev->chars);
  dev->chars[dev->count++] = *c;
}

/* The characters of one glyph: its advance is shared evenly among them, and
   the pen ends past the last one by the text state's spacing. */
static void add_glyph_chars(fz_context *ctx, capture_device *dev, const fz_text_span *span,
                            int first, int items, fz_matrix m, raw_char *proto,
                            const zpe_text_spacing *spacing) {
  const fz_text_item *item = &span->items[first];
  const shown_glyph *shown = item->gid >= 0 ? glyph_shown(dev, span, item->gid) : NULL;
  float advance = 0.0f;
  if (shown != NULL) {
    advance = shown->advance;
  } else if (item->gid >= 0) {
    advance = fz_advance_glyph(ctx, span->font, item->gid, (int)span->wmode);
  }
  float pen = advance + (span->wmode == 0 ? spacing_after(spacing, item->ucs) : 0.0f);
  int boxed = !dev->text_only || dev->tile_depth > 0;
  float ascent = 0, descent = 0;
  if (boxed) font_extent(ctx, span->font, &ascent, &descent);

  /* What its code reads as, or the letters of its characters. */
  const uint32_t *read = shown != NULL ? shown->letters : NULL;
  size_t total = 0;
  if (read != NULL) {
    while (read[total] != 0) total++;
  } else {
    for (int i = 0; i < items; i++) total += letters_of(span->items[first + i].ucs);
  }

  for (size_t k = 0; k < total; k++) {
    float x0 = advance * (float)k / (float)total;
    float x1 = advance * (float)(k + 1) / (float)total;
    raw_char c = *proto;
    c.out.code_point = read != NULL ? read[k] : item_letter(span, first, k);
    c.out.glyph_code_point = zpe_first_letter(item->ucs);
    if (boxed) set_box(&c, m, x0, x1, ascent, descent);
    fz_point origin = point_at(m, x0, 0);
    fz_point end = point_at(m, k + 1 == total ? pen : x1, 0);
    c.out.origin[0] = origin.x;
    c.out.origin[1] = origin.y;
    c.end[0] = end.x;
    c.end[1] = end.y;
    add_char(ctx, dev, &c);
  }
}

static void add_text(fz_context *ctx, capture_device *dev, const fz_text *text, fz_matrix ctm,
                     int32_t mode, uint32_t text_object, const zpe_text_spacing *spacing) {
  fz_matrix to_page = fz_concat(ctm, dev->to_displayed);
  for (const fz_text_span *span = text->head; span != NULL; span = span->next) {
    uint32_t font = dev->text_only ? 0 : font_index(ctx, dev, span->font);
    int i = 0;
    while (i < span->len) {
      int items = 1;
      while (i + items < span->len && span->items[i + items].gid < 0) items++;

      fz_matrix trm = span->trm;
      trm.e = span->items[i].x;
      trm.f = span->items[i].y;
      fz_matrix m = fz_concat(trm, to_page);
      fz_point dir = fz_transform_vector(fz_make_point(1, 0), m);
      float length = sqrtf(dir.x * dir.x + dir.y * dir.y);

      raw_char proto;
      memset(&proto, 0, sizeof proto);
      /* A Unicode value continuing the previous span's glyph keeps its number. */
      proto.out.glyph =
          span->items[i].gid >= 0 ? dev->glyphs++ : (dev->glyphs > 0 ? dev->glyphs - 1 : 0);
      proto.out.text_object = text_object;
      proto.out.font_size = fz_matrix_expansion(m);
      proto.out.render_mode = mode;
      proto.out.font = font;
      if (length > 1e-6f) {
        proto.dir[0] = dir.x / length;
        proto.dir[1] = dir.y / length;
      } else {
        proto.dir[0] = 1;
      }
      if (!dev->text_only) {
        float angle = atan2f(proto.dir[1], proto.dir[0]) * 57.29578f;
        proto.out.angle = angle < 0 ? angle + 360.0f : angle;
        if (proto.out.angle >= 360.0f) proto.out.angle = 0;
      }

      add_glyph_chars(ctx, dev, span, i, items, m, &proto, spacing);
      i += items;
    }
  }
}

static void flush_pending(fz_context *ctx, capture_device *dev) {
  if (dev->pending == NULL) return;
  fz_text *text = dev->pending;
  dev->pending = NULL;
  fz_try(ctx) {
    add_text(ctx, dev, text, dev->pending_ctm, render_mode(dev->pending_modes),
             dev->pending_text_object, &dev->pending_spacing);
  }
  fz_always(ctx) { fz_drop_text(ctx, text); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static void receive(fz_context *ctx, fz_device *device, const fz_text *text, fz_matrix ctm,
                    unsigned mode) {
  capture_device *dev = (capture_device *)device;
  zpe_run_tick(ctx);
  if (text == dev->pending) {
    dev->pending_modes |= mode;
    return;
  }
  flush_pending(ctx, dev);
  dev->pending = fz_keep_text(ctx, text);
  dev->pending_ctm = ctm;
  dev->pending_modes = mode;
  dev->pending_text_object = dev->text_objects > 0 ? dev->text_objects - 1 : 0;
  dev->pending_spacing = dev->shown_spacing;
}

static void fill_text(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm,
                      fz_colorspace *cs, const float *color, float alpha, fz_color_params params) {
  capture_device *capture = (capture_device *)dev;
  if (capture->text_too != NULL)
    fz_fill_text(ctx, capture->text_too, text, ctm, cs, color, alpha, params);
  receive(ctx, dev, text, ctm, MODE_FILL);
}

static void stroke_text(fz_context *ctx, fz_device *dev, const fz_text *text,
                        const fz_stroke_state *stroke, fz_matrix ctm, fz_colorspace *cs,
                        const float *color, float alpha, fz_color_params params) {
  capture_device *capture = (capture_device *)dev;
  if (capture->text_too != NULL) {
    fz_stroke_text(ctx, capture->text_too, text, stroke, ctm, cs, color, alpha, params);
  }
  receive(ctx, dev, text, ctm, MODE_STROKE);
}

static void clip_text(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm,
                      fz_rect scissor) {
  capture_device *capture = (capture_device *)dev;
  if (capture->text_too != NULL) fz_clip_text(ctx, capture->text_too, text, ctm, scissor);
  receive(ctx, dev, text, ctm, MODE_CLIP);
}

static void clip_stroke_text(fz_context *ctx, fz_device *dev, const fz_text *text,
                             const fz_stroke_state *stroke, fz_matrix ctm, fz_rect scissor) {
  capture_device *capture = (capture_device *)dev;
  if (capture->text_too != NULL) {
    fz_clip_stroke_text(ctx, capture->text_too, text, stroke, ctm, scissor);
  }
  receive(ctx, dev, text, ctm, MODE_CLIP | MODE_STROKE);
}

static void ignore_text(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm) {
  capture_device *capture = (capture_device *)dev;
  if (capture->text_too != NULL) fz_ignore_text(ctx, capture->text_too, text, ctm);
  receive(ctx, dev, text, ctm, MODE_IGNORE);
}

/* Rules: lines stroked along the page's axes and thin rectangles filled,
   and the sides of a frame filled between two outlines, as much of each as
   the clip shows, at most MAX_RULES of them (a page with more is a drawing,
   not a table); bands: wider rectangles filled in a colour that shows on
   white, at most MAX_BANDS of them. */
#define RULE_THICKNESS_MAX 4.0f
#define RULE_LENGTH_MIN 4.0f
#define MAX_RULES 8192
#define MAX_BANDS 4096
#define WHITE_MIN 0.97f

typedef struct rule_walk {
  capture_device *dev;
  fz_context *ctx;
  fz_matrix to_page;
  fz_rect clip; /* what the page shows of the path, on the page */
  int stroked;
  int shows;        /* a fill in a colour that shows on white */
  float half_width; /* of a stroked line, on the page */
  fz_point start, current;
  fz_rect shape; /* of the filled subpath so far */
  int curved;
  /* The first two filled subpaths, held until the path ends: one inside the
     other is a frame's outline, the way browsers fill a border. */
  fz_rect outlines[2];
  int curved_outlines[2];
  int subpaths;
} rule_walk;

/* Appends the box to a list that holds at most `most`. */
static void append_box(fz_context *ctx, zpe_rule **list, size_t *count, size_t *capacity,
                       size_t most, fz_rect box) {
  if (*count == most) return;
  *list = zpe_grow(ctx, *list, capacity, *count + 1, sizeof **list);
  zpe_rule *added = &(*list)[(*count)++];
  added->box[0] = box.x0;
  added->box[1] = box.y0;
  added->box[2] = box.x1;
  added->box[3] = box.y1;
}

static void add_rule(rule_walk *walk, fz_rect box) {
  capture_device *dev = walk->dev;
  box = fz_intersect_rect(box, walk->clip);
  if (fz_is_empty_rect(box)) return;
  float width = box.x1 - box.x0, height = box.y1 - box.y0;
  if (fmaxf(width, height) < RULE_LENGTH_MIN) return;
  if (fminf(width, height) <= RULE_THICKNESS_MAX) {
    append_box(walk->ctx, &dev->rules, &dev->rule_count, &dev->rule_capacity, MAX_RULES, box);
  } else if (walk->shows) {
    append_box(walk->ctx, &dev->bands, &dev->band_count, &dev->band_capacity, MAX_BANDS, box);
  }
}

static void add_segment(rule_walk *walk, fz_point a, fz_point b) {
  fz_rect box = fz_make_rect(fminf(a.x, b.x), fminf(a.y, b.y), fmaxf(a.x, b.x), fmaxf(a.y, b.y));
  add_rule(walk, fz_expand_rect(box, walk->half_width));
}

static void add_outlines(rule_walk *walk, int count) {
  for (int k = 0; k < count; k++) {
    if (!walk->curved_outlines[k]) add_rule(walk, walk->outlines[k]);
  }
}

/* The sides of a frame filled between an outline and one inside it, each at
   most a rule thick from it; 0 when the two outlines make no frame. */
static int add_frame(rule_walk *walk, fz_rect a, fz_rect b) {
  fz_rect outer = fz_union_rect(a, b), inner = fz_intersect_rect(a, b);
  if (fz_is_empty_rect(inner) || !(fz_contains_rect(a, b) || fz_contains_rect(b, a))) return 0;
  const float left = inner.x0 - outer.x0, right = outer.x1 - inner.x1;
  const float bottom = inner.y0 - outer.y0, top = outer.y1 - inner.y1;
  if (fmaxf(fmaxf(left, right), fmaxf(bottom, top)) > RULE_THICKNESS_MAX) return 0;
  if (left > 0) add_rule(walk, fz_make_rect(outer.x0, outer.y0, inner.x0, outer.y1));
  if (right > 0) add_rule(walk, fz_make_rect(inner.x1, outer.y0, outer.x1, outer.y1));
  if (bottom > 0) add_rule(walk, fz_make_rect(outer.x0, outer.y0, outer.x1, inner.y0));
  if (top > 0) add_rule(walk, fz_make_rect(outer.x0, inner.y1, outer.x1, outer.y1));
  return 1;
}

static void end_shape(rule_walk *walk) {
  if (!walk->stroked && !fz_is_empty_rect(walk->shape)) {
    if (walk->subpaths < 2) {
      walk->outlines[walk->subpaths] = walk->shape;
      walk->curved_outlines[walk->subpaths] = walk->curved;
    } else {
      if (walk->subpaths == 2) add_outlines(walk, 2);
      if (!walk->curved) add_rule(walk, walk->shape);
    }
    walk->subpaths++;
  }
  walk->shape = fz_empty_rect;
  walk->curved = 0;
}

static void end_path(rule_walk *walk) {
  end_shape(walk);
  if (walk->subpaths > 2) return;
  if (walk->subpaths == 2 && add_frame(walk, walk->outlines[0], walk->outlines[1])) return;
  add_outlines(walk, walk->subpaths);
}

static void walk_move(fz_context *ctx, void *arg, float x, float y) {
  (void)ctx;
  rule_walk *walk = arg;
  end_shape(walk);
  walk->start = walk->current = fz_transform_point(fz_make_point(x, y), walk->to_page);
  walk->shape = fz_make_rect(walk->start.x, walk->start.y, walk->start.x, walk->start.y);
}

static void walk_line(fz_context *ctx, void *arg, float x, float y) {
  (void)ctx;
  rule_walk *walk = arg;
  fz_point p = fz_transform_point(fz_make_point(x, y), walk->to_page);
  if (walk->stroked) add_segment(walk, walk->current, p);
  walk->shape = fz_include_point_in_rect(walk->shape, p);
  walk->current = p;
}

static void walk_curve(fz_context *ctx, void *arg, float x1, float y1, float x2, float y2, float x3,
                       float y3) {
  (void)ctx;
  (void)x1;
  (void)y1;
  (void)x2;
  (void)y2;
  rule_walk *walk = arg;
  walk->curved = 1;
  walk->current = fz_transform_point(fz_make_point(x3, y3), walk->to_page);
}

static void walk_close(fz_context *ctx, void *arg) {
  (void)ctx;
  rule_walk *walk = arg;
  if (walk->stroked) add_segment(walk, walk->current, walk->start);
  walk->current = walk->start;
  end_shape(walk);
}

static void walk_rect(fz_context *ctx, void *arg, float x1, float y1, float x2, float y2) {
  rule_walk *walk = arg;
  walk_move(ctx, arg, x1, y1);
  walk_line(ctx, arg, x2, y1);
  walk_line(ctx, arg, x2, y2);
  walk_line(ctx, arg, x1, y2);
  walk_close(ctx, arg);
  walk->start = walk->current = fz_transform_point(fz_make_point(x1, y1), walk->to_page);
}

static const fz_path_walker rule_walker = {walk_move, walk_line, walk_curve, walk_close,
                                           NULL,      NULL,      NULL,       walk_rect};

static void add_rules(fz_context *ctx, capture_device *dev, const fz_path *path, fz_matrix ctm,
                      const fz_stroke_state *stroke, int shows) {
  zpe_run_tick(ctx);
  if (dev->rule_count == MAX_RULES) return;
  rule_walk walk;
  memset(&walk, 0, sizeof walk);
  walk.dev = dev;
  walk.ctx = ctx;
  walk.to_page = fz_concat(ctm, dev->to_displayed);
  walk.stroked = stroke != NULL;
  walk.shows = shows;
  walk.half_width = stroke != NULL ? stroke->linewidth * fz_matrix_expansion(walk.to_page) / 2 : 0;
  walk.shape = fz_empty_rect;
  walk.clip = fz_device_current_scissor(ctx, &dev->super);
  if (!fz_is_infinite_rect(walk.clip)) walk.clip = fz_transform_rect(walk.clip, dev->to_displayed);
  fz_walk_path(ctx, path, &rule_walker, &walk);
  end_path(&walk);
}

/* A colour that shows on the white of a page. */
static int shows_on_white(fz_context *ctx, fz_colorspace *cs, const float *color,
                          fz_color_params params) {
  if (cs == NULL || color == NULL) return 0;
  float rgb[3];
  fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, NULL, params);
  return rgb[0] < WHITE_MIN || rgb[1] < WHITE_MIN || rgb[2] < WHITE_MIN;
}

static void fill_path(fz_context *ctx, fz_device *dev, const fz_path *path, int even_odd,
                      fz_matrix ctm, fz_colorspace *cs, const float *color, float alpha,
                      fz_color_params params) {
  (void)even_odd;
  if (alpha > 0) {
    add_rules(ctx, (capture_device *)dev, path, ctm, NULL, shows_on_white(ctx, cs, color, params));
  }
}

static void stroke_path(fz_context *ctx, fz_device *dev, const fz_path *path,
                        const fz_stroke_state *stroke, fz_matrix ctm, fz_colorspace *cs,
                        const float *color, float alpha, fz_color_params params) {
  (void)cs;
  (void)color;
  (void)params;
  if (alpha > 0) add_rules(ctx, (capture_device *)dev, path, ctm, stroke, 0);
}

/* The pattern's cells repeat over what it fills; its text is read from the
   cell nearest the middle of that area, where it shows, rather than from the
   pattern's origin, which may lie anywhere. */
static int begin_tile(fz_context *ctx, fz_device *device, fz_rect area, fz_rect view, float xstep,
                      float ystep, fz_matrix ctm, int id) {
  (void)id;
  capture_device *dev = (capture_device *)device;
  flush_pending(ctx, dev);
  if (dev->tile_depth < MAX_TILE_DEPTH) {
    tile t = {area, view, xstep, ystep, ctm, dev->count};
    dev->tiles[dev->tile_depth] = t;
  }
  dev->tile_depth++;
  return 0;
}

static float cells_between(float from, float to, float step) {
  return step != 0 ? roundf((to - from) / step) : 0;
}

static void end_tile(fz_context *ctx, fz_device *device) {
  capture_device *dev = (capture_device *)device;
  flush_pending(ctx, dev);
  if (dev->tile_depth <= 0) return;
  if (--dev->tile_depth >= MAX_TILE_DEPTH) return;
  const tile *t = &dev->tiles[dev->tile_depth];
  if (t->first_char >= dev->count) return;
  fz_matrix to_page = fz_concat(t->ctm, dev->to_displayed);
  fz_matrix to_pattern = fz_invert_matrix(to_page);
  fz_rect drawn = fz_empty_rect;
  for (size_t i = t->first_char; i < dev->count; i++) {
    const float *b = dev->chars[i].out.box;
    drawn =
        fz_union_rect(drawn, fz_transform_rect(fz_make_rect(b[0], b[1], b[2], b[3]), to_pattern));
  }
  float columns = cells_between((drawn.x0 + drawn.x1) / 2, (t->area.x0 + t->area.x1) / 2, t->xstep);
  float rows = cells_between((drawn.y0 + drawn.y1) / 2, (t->area.y0 + t->area.y1) / 2, t->ystep);
  fz_point shift = fz_transform_vector(fz_make_point(columns * t->xstep, rows * t->ystep), to_page);
  for (size_t i = t->first_char; i < dev->count; i++) {
    raw_char *c = &dev->chars[i];
    c->out.box[0] += shift.x;
    c->out.box[2] += shift.x;
    c->out.box[1] += shift.y;
    c->out.box[3] += shift.y;
    c->out.origin[0] += shift.x;
    c->out.origin[1] += shift.y;
    c->end[0] += shift.x;
    c->end[1] += shift.y;
  }
}

static void close_capture(fz_context *ctx, fz_device *dev) {
  capture_device *capture = (capture_device *)dev;
  flush_pending(ctx, capture);
  if (capture->text_too != NULL) fz_close_device(ctx, capture->text_too);
}

static void drop_capture(fz_context *ctx, fz_device *device) {
  capture_device *dev = (capture_device *)device;
  fz_drop_device(ctx, dev->text_too);
  fz_drop_text(ctx, dev->pending);
  for (size_t i = 0; i < dev->font_count; i++) {
    fz_drop_font(ctx, dev->fonts[i].font);
    pdf_drop_obj(ctx, dev->fonts[i].dict);
  }
  free(dev->fonts);
  free(dev->chars);
  free(dev->rules);
  free(dev->bands);
  free(dev->shown);
  zpe_free_marks(&dev->marks);
  for (size_t i = 0; i < dev->reading_count; i++) {
    free((void *)dev->readings[i].letters);
    free(dev->readings[i].codes);
  }
  free(dev->readings);
}

static capture_device *new_capture_device(fz_context *ctx, fz_rect bounds, int text_only) {
  capture_device *dev = fz_new_derived_device(ctx, capture_device);
  dev->super.fill_text = fill_text;
  dev->super.stroke_text = stroke_text;
  dev->super.clip_text = clip_text;
  dev->super.clip_stroke_text = clip_stroke_text;
  dev->super.ignore_text = ignore_text;
  dev->super.fill_path = fill_path;
  dev->super.stroke_path = stroke_path;
  dev->super.begin_tile = begin_tile;
  dev->super.end_tile = end_tile;
  dev->super.close_device = close_capture;
  dev->super.drop_device = drop_capture;
  dev->to_displayed = zpe_device_to_displayed(bounds);
  dev->page[0] = bounds.x1 - bounds.x0;
  dev->page[1] = bounds.y1 - bounds.y0;
  dev->text_only = text_only;
  return dev;
}

/* Building the list. */

typedef struct char_list_storage {
  zpe_char_list list; /* first, so the list's address is the storage's */
  zpe_char *chars;
  zpe_font *fonts;
  char *names;
} char_list_storage;

static void free_storage(char_list_storage *storage) {
  if (storage == NULL) return;
  free(storage->chars);
  free(storage->fonts);
  free(storage->names);
  free(storage);
}

static zpe_char generated(uint32_t code_point) {
  zpe_char c;
  memset(&c, 0, sizeof c);
  c.code_point = code_point;
  c.flags = ZPE_CHAR_GENERATED;
  c.glyph = ZPE_NONE;
  c.text_object = ZPE_NONE;
  c.font = ZPE_NONE;
  return c;
}

static int fill_fonts(fz_context *ctx, const capture_device *dev, char_list_storage *storage) {
  size_t names_size = 0;
  for (size_t i = 0; i < dev->font_count; i++) {
    names_size += strlen(fz_font_name(ctx, dev->fonts[i].font)) + 1;
  }
  storage->fonts = malloc((dev->font_count ? dev->font_count : 1) * sizeof *storage->fonts);
  storage->names = malloc(names_size ? names_size : 1);
  if (storage->fonts == NULL || storage->names == NULL) return 0;
  char *name = storage->names;
  for (size_t i = 0; i < dev->font_count; i++) {
    fz_font *font = dev->fonts[i].font;
    size_t length = strlen(fz_font_name(ctx, font));
    memcpy(name, fz_font_name(ctx, font), length + 1);
    uint32_t flags = dev->fonts[i].flags & (ZPE_FONT_SERIF | ZPE_FONT_ITALIC | ZPE_FONT_FORCE_BOLD);
    if (fz_font_is_italic(ctx, font)) flags |= ZPE_FONT_ITALIC;
    storage->fonts[i].name = name;
    storage->fonts[i].flags = flags;
    storage->fonts[i].weight = fz_font_is_bold(ctx, font) ? 700 : -1;
    name += length + 1;
  }
  storage->list.font_count = dev->font_count;
  storage->list.fonts = storage->fonts;
  return 1;
}

/* The characters generated before character i, at most two; their count. A
   wrap reads as a space, or as nothing after a hyphen or inside a word, so a
   value broken at a line's end reads whole. */
static size_t generated_before(const uint8_t *separations, size_t i, uint32_t out[2]) {
  switch ((zpe_separation)separations[i]) {
    case ZPE_SEPARATE_LINE:
      out[0] = '\r';
      out[1] = '\n';
      return 2;
    case ZPE_SEPARATE_WRAP:
    case ZPE_SEPARATE_SPACE:
      out[0] = ' ';
      return 1;
    case ZPE_SEPARATE_NONE:
    case ZPE_SEPARATE_JOIN:
      break;
  }
  return 0;
}

/* The page read region by region: the order of its characters and what
   the text layer generates before each. 0 when memory runs out. */
typedef struct page_reading {
  uint8_t *separations;
  size_t *order;
  uint8_t *added; /* 1 for a hyphen that the line's end added to its word */
} page_reading;

static void drop_reading(page_reading *reading) {
  free(reading->separations);
  free(reading->order);
  free(reading->added);
}

static int read_page(const capture_device *dev, page_reading *reading) {
  reading->separations = zpe_gap_separations(dev->chars, dev->count);
  reading->order = malloc((dev->count ? dev->count : 1) * sizeof *reading->order);
  reading->added = malloc(dev->count ? dev->count : 1);
  const zpe_page_shapes shapes = {
      dev->rules, dev->rule_count, dev->bands, dev->band_count, {dev->page[0], dev->page[1]}, 1};
  if (reading->separations == NULL || reading->order == NULL || reading->added == NULL ||
      !zpe_read_regions(dev->chars, dev->count, reading->separations, &shapes, reading->order)) {
    drop_reading(reading);
    return 0;
  }
  zpe_mark_added_hyphens(dev->chars, dev->count, reading->order, reading->separations,
                         reading->added);
  return 1;
}

/* The glyphs drawn as parts of `c`, each flagged as such. */
static size_t put_marks(const capture_device *dev, const raw_char *c, zpe_char *out) {
  size_t count = 0;
  for (uint32_t m = c->mark; m != 0; m = dev->marks.items[m - 1].mark) {
    out[count] = dev->marks.items[m - 1].out;
    out[count++].flags |= ZPE_CHAR_MARK;
  }
  return count;
}

static int fill_chars(const capture_device *dev, char_list_storage *storage) {
  /* At most two generated characters come before each real one, and its
     marks. */
  storage->chars = malloc((dev->count * 3 + dev->marks.count + 1) * sizeof *storage->chars);
  page_reading reading;
  if (!read_page(dev, &reading)) return 0;
  if (storage->chars == NULL) {
    drop_reading(&reading);
    return 0;
  }
  size_t count = 0;
  for (size_t k = 0; k < dev->count; k++) {
    size_t i = reading.order[k];
    uint32_t before[2];
    size_t generated_count = generated_before(reading.separations, i, before);
    for (size_t g = 0; g < generated_count; g++) storage->chars[count++] = generated(before[g]);
    count += put_marks(dev, &dev->chars[i], &storage->chars[count]);
    storage->chars[count] = dev->chars[i].out;
    if (reading.added[i]) storage->chars[count].flags |= ZPE_CHAR_MARK;
    count++;
  }
  drop_reading(&reading);
  storage->list.count = count;
  storage->list.chars = storage->chars;
  return 1;
}

/* Building the text. */

/* A code point that is no scalar value is written as U+FFFD. */
static uint8_t *put_utf8(uint8_t *out, uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    *out++ = (uint8_t)c;
  } else if (c < 0x800) {
    *out++ = (uint8_t)(0xC0 | (c >> 6));
    *out++ = (uint8_t)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = (uint8_t)(0xE0 | (c >> 12));
    *out++ = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
    *out++ = (uint8_t)(0x80 | (c & 0x3F));
  } else {
    *out++ = (uint8_t)(0xF0 | (c >> 18));
    *out++ = (uint8_t)(0x80 | ((c >> 12) & 0x3F));
    *out++ = (uint8_t)(0x80 | ((c >> 6) & 0x3F));
    *out++ = (uint8_t)(0x80 | (c & 0x3F));
  }
  return out;
}

static zpe_bytes *build_text(fz_context *ctx, const capture_device *dev) {
  /* Four bytes at most for a character, and two generated before it. */
  zpe_bytes *bytes = malloc(sizeof *bytes);
  uint8_t *data = malloc(dev->count * 6 + 1);
  page_reading reading;
  if (bytes == NULL || data == NULL || !read_page(dev, &reading)) {
    free(bytes);
    free(data);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  uint8_t *end = data;
  for (size_t k = 0; k < dev->count; k++) {
    size_t i = reading.order[k];
    uint32_t before[2];
    size_t generated_count = generated_before(reading.separations, i, before);
    for (size_t g = 0; g < generated_count; g++) *end++ = (uint8_t)before[g];
    if (!reading.added[i]) end = put_utf8(end, dev->chars[i].out.code_point);
  }
  drop_reading(&reading);
  bytes->size = (size_t)(end - data);
  bytes->data = data;
  return bytes;
}

static char_list_storage *build_list(fz_context *ctx, const capture_device *dev) {
  char_list_storage *storage = calloc(1, sizeof *storage);
  if (storage == NULL || !fill_fonts(ctx, dev, storage) || !fill_chars(dev, storage)) {
    free_storage(storage);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  return storage;
}

typedef struct chars_pass {
  capture_device *dev;
  int text_only;
  char_list_storage *storage; /* the list */
  zpe_bytes *text;            /* or the text */
  uint32_t damage;
  const zpe_page_pass *also; /* a pass given the page's text too, or NULL */
} chars_pass;

/* What of the page could not be read whole: its content first, before the
   fonts' checks add warnings of their own. */
static uint32_t page_damage(fz_context *ctx, zpe_run *run, const capture_device *dev) {
  uint32_t damage = 0;
  if (!zpe_run_content_whole(ctx, run, run->document)) damage |= ZPE_DAMAGE_CONTENT;
  for (size_t i = 0; i < dev->font_count; i++) {
    const font_entry *font = &dev->fonts[i];
    if (font->desc != NULL &&
        !zpe_font_program_readable(ctx, run->document, font->desc, font->dict)) {
      damage |= ZPE_DAMAGE_FONT;
    }
  }
  return damage;
}

static fz_device *start_chars(fz_context *ctx, zpe_run *run, fz_rect bounds,
                              fz_matrix user_to_device, void *data) {
  (void)user_to_device;
  chars_pass *pass = data;
  pass->dev = new_capture_device(ctx, bounds, pass->text_only);
  run->hooks.begin_text = on_begin_text;
  run->hooks.before_show = on_show;
  run->hooks.begin_marked = on_begin_marked;
  run->hooks.end_marked = on_end_marked;
  run->hooks.show_string = on_string;
  run->hooks.select_font = on_select_font;
  run->hook_data = pass->dev;
  if (pass->also != NULL) {
    fz_try(ctx) {
      pass->dev->text_too = pass->also->start(ctx, run, bounds, user_to_device, pass->also->data);
    }
    fz_catch(ctx) {
      fz_drop_device(ctx, &pass->dev->super);
      fz_rethrow(ctx);
    }
  }
  return &pass->dev->super;
}

static void finish_chars(fz_context *ctx, zpe_run *run, fz_device *dev, void *data) {
  (void)dev;
  chars_pass *pass = data;
  pass->damage = page_damage(ctx, run, pass->dev);
  size_t letters = zpe_make_letters(pass->dev->chars, pass->dev->count, &pass->dev->marks);
  if (letters == SIZE_MAX) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  pass->dev->count = letters;
  if (pass->text_only) {
    pass->text = build_text(ctx, pass->dev);
  } else {
    pass->storage = build_list(ctx, pass->dev);
    pass->storage->list.damage = pass->damage;
  }
  if (pass->also != NULL) pass->also->finish(ctx, run, pass->dev->text_too, pass->also->data);
}

zpe_status zpe_page_chars(zpe_engine *engine, zpe_document *document, int32_t page,
                          zpe_char_list **out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  chars_pass chars = {NULL, 0, NULL, NULL, 0, NULL};
  const zpe_page_pass pass = {start_chars, NULL, finish_chars, &chars};
  zpe_status status = zpe_pass_page(engine, document, page, &pass);
  if (status == ZPE_OK) {
    *out = &chars.storage->list;
  } else {
    free_storage(chars.storage);
  }
  return status;
}

void zpe_char_list_free(zpe_engine *engine, zpe_char_list *list) {
  (void)engine;
  free_storage((char_list_storage *)list);
}

zpe_status zpe_page_text(zpe_engine *engine, zpe_document *document, int32_t page, zpe_bytes **out,
                         uint32_t *damage) {
  return zpe_page_text_sharing(engine, document, page, out, damage, NULL);
}

zpe_status zpe_page_text_sharing(zpe_engine *engine, zpe_document *document, int32_t page,
                                 zpe_bytes **out, uint32_t *damage, const zpe_page_pass *also) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  if (damage != NULL) *damage = 0;
  chars_pass text = {NULL, 1, NULL, NULL, 0, also};
  const zpe_page_pass pass = {start_chars, NULL, finish_chars, &text};
  zpe_status status = zpe_pass_page(engine, document, page, &pass);
  if (status == ZPE_OK) {
    *out = text.text;
    if (damage != NULL) *damage = text.damage;
  } else {
    zpe_bytes_free(engine, text.text);
  }
  return status;
}
