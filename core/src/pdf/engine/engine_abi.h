#ifndef ZEPHANE_PDF_ENGINE_ABI_H
#define ZEPHANE_PDF_ENGINE_ABI_H

/*
 * The C interface of the PDF engine module, libzephane-pdf.so.
 *
 * The module is loaded at run time and every function below is bound by its
 * name. A module whose zpe_interface_version() differs from
 * ZPE_INTERFACE_VERSION, or that lacks one of the functions, is refused.
 * Functions are added at the end of ZPE_FUNCTIONS; any other change of the
 * list, of a type or of a meaning raises the version.
 *
 * Threads: nothing here is thread-safe. One zpe_engine owns one MuPDF context;
 * the host serialises every call on an engine and on its documents under its
 * engine lock. Engines share nothing, so distinct engines may work on distinct
 * threads at once.
 *
 * Geometry: every coordinate crossing this interface is in PDF points on the
 * displayed page (crop box and /Rotate applied), origin at the bottom left,
 * y upwards. Boxes are (left, bottom, right, top).
 *
 * Errors: every fallible function returns a zpe_status. After a failure,
 * zpe_last_error() describes it for diagnostics (English, not for users).
 *
 * Limits: every function that reads or writes a document (opening,
 * text extraction, object counting, rendering, editing, copying, saving)
 * stops at the engine's time limit and then fails with ZPE_ERR_TIMEOUT,
 * whatever it is decoding; none lets MuPDF hold more than the engine's
 * memory limit, and an operation that needs more fails with ZPE_ERR_MEMORY.
 * So a hostile file can neither hang the host nor exhaust its memory.
 */

#include <stddef.h>
#include <stdint.h>

#include "engine_functions.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZPE_BUILDING_MODULE)
#define ZPE_EXPORT __attribute__((visibility("default")))
#else
#define ZPE_EXPORT
#endif

typedef struct zpe_engine zpe_engine;
typedef struct zpe_document zpe_document;

typedef enum zpe_status {
  ZPE_OK = 0,
  ZPE_ERR_PASSWORD = 1,   /* the document needs a password */
  ZPE_ERR_FORMAT = 2,     /* not a PDF, or damaged beyond repair */
  ZPE_ERR_SECURITY = 3,   /* an encryption the engine cannot handle */
  ZPE_ERR_PAGE = 4,       /* the page cannot be loaded */
  ZPE_ERR_TIMEOUT = 5,    /* page content ran past the time limit */
  ZPE_ERR_MEMORY = 6,     /* an allocation failed */
  ZPE_ERR_ARGUMENT = 7,   /* an index or size outside what the call accepts */
  ZPE_ERR_INTERNAL = 8,   /* anything else */
  ZPE_ERR_IMAGE_WRITE = 9 /* an edit's repainted image could not be written */
} zpe_status;

/* The largest bitmap zpe_render_page makes, and picture zpe_image_document
   takes, per side and in pixels overall. */
#define ZPE_MAX_RENDER_SIDE 32768u
#define ZPE_MAX_RENDER_PIXELS 150000000u

/* Default time limit of one operation, in milliseconds. */
#define ZPE_DEFAULT_TIME_LIMIT_MS 30000u

/* Default limit of the memory MuPDF holds at once, in bytes. */
#define ZPE_DEFAULT_MEMORY_LIMIT (2ull << 30)

/* Marks a glyph or text object number that does not apply. */
#define ZPE_NONE 0xFFFFFFFFu

typedef struct zpe_object_counts {
  /* Objects drawn directly by the page's content stream (not inside forms). */
  uint32_t text;    /* BT ... ET blocks */
  uint32_t path;    /* painted paths (clipping-only paths are not counted) */
  uint32_t image;   /* image XObjects and inline images */
  uint32_t shading; /* sh operators */
  uint32_t form;    /* form XObjects */
} zpe_object_counts;

typedef struct zpe_page_info {
  float width;      /* displayed width in points */
  float height;     /* displayed height in points */
  int32_t rotation; /* /Rotate normalised to 0, 90, 180 or 270 */
  /* PDF user space to the displayed page: x' = a x + c y + e, y' = b x + d y + f,
     as (a, b, c, d, e, f). */
  float user_to_page[6];
  zpe_object_counts objects;
  uint32_t annotations; /* annotations other than form widgets */
  uint32_t widgets;     /* form field widgets */
} zpe_page_info;

/* zpe_char.flags */
#define ZPE_CHAR_GENERATED 1u /* a space or line end added by the engine; no box, no origin */
/* A glyph drawn as part of the character after it: an accent composed with
   its letter, the hyphen TeX adds where it breaks a word at a line's end.
   It has no text of its own; it goes wherever that character goes. */
#define ZPE_CHAR_MARK 2u

/* zpe_font.flags: the font descriptor's /Flags bits that the text layer reads. */
#define ZPE_FONT_SERIF 0x2u
#define ZPE_FONT_ITALIC 0x40u
#define ZPE_FONT_FORCE_BOLD 0x40000u

typedef struct zpe_font {
  const char *name; /* UTF-8, NUL-terminated; owned by the char list */
  uint32_t flags;   /* ZPE_FONT_* bits, from the descriptor and the font program */
  int32_t weight;   /* 700 when the font program is bold, -1 when unknown */
} zpe_font;

typedef struct zpe_char {
  /* As the font's Unicode map gives it; may be a surrogate or out of range. */
  uint32_t code_point;
  uint32_t flags; /* ZPE_CHAR_* */
  /* Sequence number of the glyph that drew this character: glyphs are
     numbered from 0 in the order the content shows them (one per character
     code shown by Tj, TJ, ' and ", forms included where they are drawn).
     Several characters of one glyph (a ligature) share its number.
     ZPE_NONE for generated characters. */
  uint32_t glyph;
  /* Index of the BT ... ET block that showed the glyph, counted from 0 in
     content order, forms included; ZPE_NONE for generated characters. */
  uint32_t text_object;
  float box[4];        /* loose box: origin to advance, descent to ascent */
  float origin[2];     /* the pen position where the character starts */
  float font_size;     /* expansion of the glyph's text rendering matrix */
  float angle;         /* baseline direction in degrees, anticlockwise, [0, 360) */
  int32_t render_mode; /* the text render mode, 0 to 7 */
  uint32_t font;       /* index into zpe_char_list.fonts; ZPE_NONE when generated */
  /* The character the glyph's own decoding gives (of a presentation
     ligature, its first letter), which an edit matches the glyph by; it
     differs from code_point where the glyph is read otherwise (a letter
     composed with its accent, a bitmap font's ligature). 0 when generated. */
  uint32_t glyph_code_point;
} zpe_char;

/* What of a page could not be read whole, as bits. */
/* A font whose program MuPDF could not read (damaged, or named but not in
   the file): its characters are placed by the font's widths and read by its
   character maps all the same, but it may not draw them. */
#define ZPE_DAMAGE_FONT 1u
/* Content the page draws (a content stream, a form, a font's character
   map) that does not decode to its end, or an object it names that is not
   there: what the page shows past the damage is not read. */
#define ZPE_DAMAGE_CONTENT 2u

/* The characters of one page in content order, generated spaces and line
   ends included. Owned by the caller; release with zpe_char_list_free. */
typedef struct zpe_char_list {
  size_t count;
  const zpe_char *chars;
  size_t font_count;
  const zpe_font *fonts;
  uint32_t damage; /* ZPE_DAMAGE_* */
} zpe_char_list;

/* An 8-bit RGBA image, rows from the top; owned by the caller, release with
   zpe_bitmap_free. */
typedef struct zpe_bitmap {
  uint32_t width;
  uint32_t height;
  uint32_t stride; /* bytes per row */
  uint8_t *pixels;
} zpe_bitmap;

/* Bytes made by the engine (a saved PDF); owned by the caller, release with
   zpe_bytes_free. */
typedef struct zpe_bytes {
  size_t size;
  uint8_t *data;
} zpe_bytes;

/* The interface version the module was built with. Never fails. */
ZPE_EXPORT uint32_t zpe_interface_version(void);

/* A new engine with its own MuPDF context, or ZPE_ERR_MEMORY. */
ZPE_EXPORT zpe_status zpe_engine_new(zpe_engine **out);
/* Frees the engine. Every document of it must be closed before. */
ZPE_EXPORT void zpe_engine_free(zpe_engine *engine);
/* The diagnostic of the engine's last failure; empty after a success. The
   text lives until the next call on the engine. */
ZPE_EXPORT const char *zpe_last_error(const zpe_engine *engine);
/* The time limit of each later operation; 0 stops the next one at its first
   step. */
ZPE_EXPORT void zpe_set_time_limit(zpe_engine *engine, uint32_t milliseconds);
/* The memory MuPDF may hold at once from now on, its caches included. */
ZPE_EXPORT void zpe_set_memory_limit(zpe_engine *engine, uint64_t bytes);

/* Opens a PDF from memory. The bytes are copied. A document that needs a
   password gives ZPE_ERR_PASSWORD: the empty password is tried first, as
   the user's and as the owner's, also with the key length a wrong or missing
   /Length should have given; an encryption dictionary that cannot be read
   gives ZPE_ERR_SECURITY. Damaged files are read as far as they can be:
   when the cross-reference data looks faulty, the table rebuilt from the
   objects is used if it finds the encryption dictionary the table lost,
   more pages, as many with more of their content whole, or as many and
   more of the objects the catalogue names; when the page tree gives fewer
   pages that
   load than the file holds page dictionaries, those make the tree, in the
   order of their object numbers. */
ZPE_EXPORT zpe_status zpe_open(zpe_engine *engine, const uint8_t *data, size_t size,
                               zpe_document **out);
/* Closes a document; NULL is accepted. */
ZPE_EXPORT void zpe_close(zpe_engine *engine, zpe_document *document);

ZPE_EXPORT zpe_status zpe_page_count(zpe_engine *engine, zpe_document *document, int32_t *count);
ZPE_EXPORT zpe_status zpe_describe_page(zpe_engine *engine, zpe_document *document, int32_t page,
                                        zpe_page_info *out);

/* The page's characters, read as a person reads the page: region by region
   (a column, a table's cell, from the page's own evidence: gaps that recur
   down the page, left edges that recur row after row, drawn rules and
   filled bands, the page's margins), a table row by row when its rows
   show, each region from its top. All optional content counts as visible,
   so text a viewer hides is extracted too; annotations are not read.
   Between two characters the engine generates "\r", "\n" where a line ends
   (the next baseline runs another way, lies more than half a font size
   across, or starts more than half a font size back), between regions, and
   where a gap on a line parts two regions; but " " where a line wraps onto
   the next one inside its region (nothing after a hyphen, inside a word or
   inside an e-mail cut short), else " " where the next character starts
   more than 0.15 font size past the pen (after the glyph's advance with the
   text state's character and word spacing, and beyond the line's letter
   spacing when its letters are spaced one by one) and neither character is
   white space. A line wraps when the next one starts where it starts, one
   line below, the words on both sides could be one sentence (not a value
   under a value, nor a field label), and its first word would not have
   fitted before the region's right edge: the border of the cell, where its
   column's other lines end, or the page's margin. White space at either end
   of a line's part comes at the end of its region. The letters are made
   first, as other readers make them: a glyph drawn for a tab or a line's end
   reads as a space; an accent drawn over or just before a letter is
   composed with it, and comes as a ZPE_CHAR_MARK right before the letter;
   a code that a TeX bitmap font names by its number, or that a font's
   encoding names as a ligature ("/ff"), reads as its letters. Ligatures
   U+FB00 to U+FB06 come as their letters, sharing the glyph's advance; a
   glyph alone in marked content whose /ActualText is one character (a
   browser's soft hyphen drawn as a space) comes as that character. Text
   of a tiling pattern comes from each cell it is drawn in, or, when the
   pattern is drawn as a tile, once, from the cell nearest the middle of what
   it fills. */
ZPE_EXPORT zpe_status zpe_page_chars(zpe_engine *engine, zpe_document *document, int32_t page,
                                     zpe_char_list **out);
ZPE_EXPORT void zpe_char_list_free(zpe_engine *engine, zpe_char_list *list);

/* The text of zpe_page_chars' characters, the generated ones included, as
   UTF-8 (a code point that is no scalar value as U+FFFD), read without the
   characters' boxes and fonts. `damage`, when not NULL, receives
   ZPE_DAMAGE_CONTENT when the page's content could not be read whole (fonts
   are not looked at). Release with zpe_bytes_free. */
ZPE_EXPORT zpe_status zpe_page_text(zpe_engine *engine, zpe_document *document, int32_t page,
                                    zpe_bytes **out, uint32_t *damage);

/* Renders the displayed page scaled to exactly width x height pixels, over
   white, with annotations and form widgets, optional content as a viewer
   shows it. */
ZPE_EXPORT zpe_status zpe_render_page(zpe_engine *engine, zpe_document *document, int32_t page,
                                      uint32_t width, uint32_t height, zpe_bitmap **out);
ZPE_EXPORT void zpe_bitmap_free(zpe_engine *engine, zpe_bitmap *bitmap);

/* A new document of one page_width x page_height page showing an 8-bit RGB
   picture (rows from the top, 3 x width bytes a row) drawn from the page's
   bottom-left corner at image_width x image_height points, saved whole as
   PDF 1.7. Picture sizes follow the limits of zpe_render_page. */
ZPE_EXPORT zpe_status zpe_image_document(zpe_engine *engine, const uint8_t *rgb, uint32_t width,
                                         uint32_t height, float page_width, float page_height,
                                         float image_width, float image_height, zpe_bytes **out);
ZPE_EXPORT void zpe_bytes_free(zpe_engine *engine, zpe_bytes *bytes);

/* Editing. The edits change the open document in memory only. */

/* Removes every annotation of the page, whatever its kind (links, comments,
   pop-ups, form field widgets), and tells how many there were. */
ZPE_EXPORT zpe_status zpe_remove_annotations(zpe_engine *engine, zpe_document *document,
                                             int32_t page, uint32_t *removed);

/* A glyph to drop, as zpe_page_chars reported it: its sequence number, the
   code point of its first character and that character's origin. What is
   dropped is the glyph of that number when it shows this character within
   half a point of this origin; failing that (the text layer reads a tiling
   pattern's text in each cell it draws, an edit rewrites it once, which
   shifts the numbers), the glyph nearest in number that does. A glyph of a
   tiling pattern shows in every cell: it matches an origin a whole number of
   cells away. Never another glyph. */
typedef struct zpe_glyph_ref {
  uint32_t glyph;
  uint32_t code_point;
  float origin[2];
} zpe_glyph_ref;

/* What zpe_edit_page does to a page. */
typedef struct zpe_page_edit {
  /* Glyphs to drop, in strictly ascending glyph order. The others keep
     their font and exact position. */
  const zpe_glyph_ref *glyphs;
  size_t glyph_count;
  /* Boxes on the displayed page: every pixel of every image drawn under
     one of them (on the page, in forms, inline) becomes black. */
  const float (*image_areas)[4];
  size_t image_area_count;
  /* Content operators drawn over everything else, in points on the
     displayed page; they name their fonts /F0, /F1, ... after the entries of
     overlay_fonts, standard font names drawn in WinAnsiEncoding. */
  const char *overlay;
  size_t overlay_size;
  const char *const *overlay_fonts;
  size_t overlay_font_count;
  /* Font files the overlay also uses: it names them /U0, /U1, ... after
     the entries, each embedded as a Type0 font with Identity-H encoding and
     a ToUnicode map, so its strings are two-byte glyph numbers
     (zpe_font_glyphs gives them). */
  const char *const *overlay_font_files;
  size_t overlay_font_file_count;
} zpe_page_edit;

typedef struct zpe_page_edit_result {
  uint32_t images_repainted;  /* image drawings whose pixels were painted */
  uint32_t images_unreadable; /* image drawings under an area whose pixels cannot be decoded */
  /* Form drawings that could not be rewritten and were left as they were,
     with whatever glyphs and images they hold. */
  uint32_t forms_unrewritten;
} zpe_page_edit_result;

/* Rewrites the page's content: the glyphs given are dropped, the images
   under the areas repainted, the overlay drawn on top. Forms and tiling
   patterns are rewritten where each is drawn, and every page keeps only the
   resources its new
   content uses. An empty edit still rewrites the content so. `removed`
   receives, for each glyph given, 1 when it was dropped, else 0. A
   repainted image that cannot be written gives ZPE_ERR_IMAGE_WRITE. */
ZPE_EXPORT zpe_status zpe_edit_page(zpe_engine *engine, zpe_document *document, int32_t page,
                                    const zpe_page_edit *edit, uint8_t *removed,
                                    zpe_page_edit_result *result);

/* The advance width, in points, of UTF-8 text drawn in a standard font
   ("Helvetica-Bold", ...) at a size. */
ZPE_EXPORT zpe_status zpe_text_width(zpe_engine *engine, const char *font, const char *text,
                                     size_t text_size, float size, float *width);

/* A new document without pages. Close it with zpe_close. */
ZPE_EXPORT zpe_status zpe_new_document(zpe_engine *engine, zpe_document **out);

/* Appends a copy of the first `count` pages of `from` to `to` (at least one,
   at most its page count: a file whose page tree counts pages it does not
   hold is copied without them). Each page dictionary
   keeps only MediaBox, CropBox, Rotate, UserUnit, Resources and Contents,
   and metadata streams and piece information of the objects they reach
   are dropped: nothing of `from` outside its pages' drawing comes along but
   the optional content properties of the groups they draw (the groups and
   the states of the default configuration), so what `from` hides stays
   hidden.
   Any other `count` gives ZPE_ERR_ARGUMENT. */
ZPE_EXPORT zpe_status zpe_copy_pages(zpe_engine *engine, zpe_document *from, zpe_document *to,
                                     int32_t count);

/* The document saved whole (not incremental) as PDF 1.7, unused objects
   dropped. */
ZPE_EXPORT zpe_status zpe_save(zpe_engine *engine, zpe_document *document, zpe_bytes **out);

/* Filled areas. */

typedef struct zpe_fill {
  float box[4]; /* bounds of the filled path */
  float rgb[3]; /* its fill colour in DeviceRGB, each 0 to 1 */
  float alpha;
} zpe_fill;

/* Owned by the caller; release with zpe_fill_list_free. */
typedef struct zpe_fill_list {
  size_t count;
  const zpe_fill *fills;
} zpe_fill_list;

/* Every path the page's content fills, in content order, forms included
   where they are drawn; all optional content counts as visible. */
ZPE_EXPORT zpe_status zpe_page_fills(zpe_engine *engine, zpe_document *document, int32_t page,
                                     zpe_fill_list **out);
ZPE_EXPORT void zpe_fill_list_free(zpe_engine *engine, zpe_fill_list *list);

/* Text in a font file. */

/* Owned by the caller; release with zpe_glyph_run_free. */
typedef struct zpe_glyph_run {
  size_t count;
  const uint16_t *glyphs; /* one glyph number a character, 0 where the font has none */
  float width;            /* the advance, in points */
  uint32_t missing;       /* characters the font has no glyph for */
} zpe_glyph_run;

/* The glyphs of UTF-8 text in a TrueType or OpenType font file (its first
   face) drawn at a size, as an edit's overlay font files show them. */
ZPE_EXPORT zpe_status zpe_font_glyphs(zpe_engine *engine, const char *font_file, const char *text,
                                      size_t text_size, float size, zpe_glyph_run **out);
ZPE_EXPORT void zpe_glyph_run_free(zpe_engine *engine, zpe_glyph_run *run);

/* Whether the document's cross-reference table was rebuilt from its objects,
   on opening or since, when an object was not where the table said: what is
   read after that may differ from what the table gave. Never fails; 0 for
   NULL. */
ZPE_EXPORT int32_t zpe_repaired(zpe_engine *engine, zpe_document *document);

/* zpe_open without the copy: the document reads the bytes where they are, so
   they must stay unchanged until it is closed. */
ZPE_EXPORT zpe_status zpe_open_in_place(zpe_engine *engine, const uint8_t *data, size_t size,
                                        zpe_document **out);

/* Reading text placed by the host (the words of a page read by OCR). */

/* A character on its baseline, in points on the displayed page. */
typedef struct zpe_placed_char {
  uint32_t code_point;
  float origin[2]; /* where it starts */
  float end[2];    /* where the next character would start */
  float font_size;
} zpe_placed_char;

/* What comes before a placed character. */
#define ZPE_BEFORE_NOTHING 0u /* it goes on its word */
#define ZPE_BEFORE_SPACE 1u
#define ZPE_BEFORE_LINE 2u /* "\r", "\n" */

/* Reads placed characters as zpe_page_chars reads a page's: `before[i]`
   says what the host found before character i (ZPE_BEFORE_*; the first's is
   not read), `rules` are the lines drawn on the page, as (left, bottom,
   right, top) boxes. Each region of the page (a column, a table's cell) is
   read whole, a cell before the next cell of its row: order[k] receives the
   k-th character so read and generated[k] what comes before it,
   ZPE_BEFORE_SPACE where a line wraps inside its region (ZPE_BEFORE_NOTHING
   after a hyphen or inside a word), ZPE_BEFORE_LINE between regions. Both
   hold `count` entries, given by the caller. */
ZPE_EXPORT zpe_status zpe_read_layout(zpe_engine *engine, const zpe_placed_char *chars,
                                      size_t count, const uint8_t *before, const float (*rules)[4],
                                      size_t rule_count, size_t *order, uint8_t *generated);

/* Whether the page's content is in the file whole: every object its content
   streams and resources reach is there, and every stream among them but
   images and font programs decodes to its end (a decoding that fails, or
   that MuPDF warns about, counts as not whole). `whole` receives 1 or 0; a
   page that cannot be loaded gives ZPE_ERR_PAGE. */
ZPE_EXPORT zpe_status zpe_page_whole(zpe_engine *engine, zpe_document *document, int32_t page,
                                     int32_t *whole);

/* A page the file holds that its page tree lost: the place, counted from 0,
   of the first page dictionary the tree does not give among those the
   file's objects hold, in the order of their numbers (the order a writer
   numbers pages in); -1 when the tree gives them all. Reads every object of
   the file. */
ZPE_EXPORT zpe_status zpe_lost_page(zpe_engine *engine, zpe_document *document, int32_t *page);

/* Whether MuPDF warned about what it read of the document so far (its
   cross-reference data, a page, a stream or a font): what the file holds
   may then not be whole. Never fails; 0 for NULL. */
ZPE_EXPORT int32_t zpe_warned(zpe_engine *engine, zpe_document *document);

/* Reading a page a second way. */

/* zpe_text_char.flags */
#define ZPE_TEXT_LINE 1u  /* the first character of a line */
#define ZPE_TEXT_BLOCK 2u /* the first character of a block, and of its first line */
/* An accent drawn as a glyph of its own, composed with the character after
   it, on its line. It has no text of its own. */
#define ZPE_TEXT_MARK 4u

typedef struct zpe_text_char {
  /* 0xFFFD where MuPDF has none; a letter with its accents composed. */
  uint32_t code_point;
  uint32_t flags; /* ZPE_TEXT_* */
  /* The character MuPDF reads for the glyph itself: a composed letter's
     own, a mark's accent. */
  uint32_t glyph_code_point;
  float box[4];    /* the bounds of the character's quad */
  float origin[2]; /* the pen position where the character starts */
  float font_size;
} zpe_text_char;

/* Owned by the caller; release with zpe_text_list_free. */
typedef struct zpe_text_list {
  size_t count;
  const zpe_text_char *chars;
  float page_size[2]; /* the displayed page's width and height */
} zpe_text_list;

/* The page's characters as MuPDF's own structured-text extraction reads
   them, block by block and line by line, with the spaces it makes between
   words; ligatures come as their letters. An accent drawn over a letter
   beside it comes as a ZPE_TEXT_MARK right before the letter, composed
   with it where Unicode has the letter whole. None of zpe_page_chars' reading
   (its word gaps, wraps, regions and order) is used: the two readings are
   independent. All optional content counts as visible; annotations are not
   read. */
ZPE_EXPORT zpe_status zpe_page_structured_text(zpe_engine *engine, zpe_document *document,
                                               int32_t page, zpe_text_list **out);
ZPE_EXPORT void zpe_text_list_free(zpe_engine *engine, zpe_text_list *list);
/* zpe_page_text and zpe_page_structured_text of the page in one pass of its
   content; either both or neither. The structured text is made of the text
   as the text layer's pass hands it over (a text object in parts where its
   spacing changes), which may end a line elsewhere than it alone would; its
   characters and their places are the same. */
ZPE_EXPORT zpe_status zpe_page_text_and_structured_text(zpe_engine *engine, zpe_document *document,
                                                        int32_t page, zpe_bytes **text,
                                                        uint32_t *damage,
                                                        zpe_text_list **structured);

/* zpe_describe_page's description with the images the content draws
   directly as its only count (the others 0): for a page whose content names
   no image, without interpreting the content. */
ZPE_EXPORT zpe_status zpe_describe_page_images(zpe_engine *engine, zpe_document *document,
                                               int32_t page, zpe_page_info *out);

#ifdef __cplusplus
}
#endif

#endif
