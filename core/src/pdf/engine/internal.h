#ifndef ZEPHANE_PDF_ENGINE_INTERNAL_H
#define ZEPHANE_PDF_ENGINE_INTERNAL_H

/* Shared by the module's sources only. Every function that calls MuPDF does
   so inside its own fz_try and returns a status; nothing here is C++. */

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "engine_abi.h"

typedef struct zpe_run zpe_run;

/* What was found of objects, by object number: ZPE_VERDICT_*. */
typedef struct zpe_verdicts {
  unsigned char *by_number;
  size_t count;
} zpe_verdicts;

enum { ZPE_VERDICT_UNKNOWN = 0, ZPE_VERDICT_WHOLE = 1, ZPE_VERDICT_BROKEN = 2 };

struct zpe_engine {
  fz_context *ctx;
  uint32_t time_limit_ms;
  size_t memory_limit;  /* the most MuPDF may hold at once, in bytes */
  size_t memory_in_use; /* what it holds, through zpe_allocator */
  unsigned operations;  /* depth of the operation in progress, 0 when none */
  double deadline;      /* of the operation in progress, CLOCK_MONOTONIC seconds */
  unsigned ticks;
  int timed_out;       /* the operation in progress went past its deadline */
  size_t refused_size; /* of the last request refused for memory and not granted since */
  zpe_run *run;        /* the run of page content in progress, or NULL */
  unsigned warnings;   /* MuPDF's warnings so far, each repeated one once */
  /* The document of the operation in progress, told of MuPDF's warnings;
     NULL when none. */
  zpe_document *document;
  char last_error[512];
};

struct zpe_document {
  pdf_document *pdf;
  int page_map;     /* MuPDF's page map is loaded (page.c) */
  int lookup_keeps; /* a lookup through it keeps the page object */
  /* MuPDF warned while it read this document: what it holds may not be
     whole. */
  int warned;
  zpe_verdicts streams; /* whether each stream decodes whole */
  zpe_verdicts fonts;   /* whether each font dictionary's program can be read */
};

/* Content-stream hooks that the current run adds to MuPDF's processors. */
typedef struct zpe_run_hooks {
  void (*begin_text)(zpe_run *run);
  void (*select_font)(fz_context *ctx, zpe_run *run, const char *name, pdf_font_desc *font);
  /* Before each operator that shows text (Tj, TJ, ', "), the text state set. */
  void (*before_show)(fz_context *ctx, pdf_processor *proc, zpe_run *run);
  /* At the start of marked content (BDC with its properties, BMC with none)
     and at its end (EMC). */
  void (*begin_marked)(fz_context *ctx, pdf_processor *proc, zpe_run *run, pdf_obj *properties);
  void (*end_marked)(fz_context *ctx, pdf_processor *proc, zpe_run *run);
  /* Before each string a show operator shows (each of a TJ array's), with
     the font it is shown in; after before_show. */
  void (*show_string)(fz_context *ctx, zpe_run *run, pdf_font_desc *font,
                      const unsigned char *bytes, size_t size);
} zpe_run_hooks;

/* The parts of the text state that move the pen after a glyph beyond its
   advance: character spacing (Tc), word spacing (Tw, after a one-byte code
   32 only) and the font size they are measured against; and the font, whose
   widths give the advances. */
typedef struct zpe_text_spacing {
  float char_space;
  float word_space;
  float size;
  int one_byte;        /* the font's codes are single bytes */
  pdf_font_desc *font; /* kept by the run, NULL before the first Tf */
} zpe_text_spacing;

#define ZPE_SPACING_DEPTH 64
#define ZPE_RESOURCES_DEPTH 64

/* One run of page content: the hooks its operators call. */
struct zpe_run {
  zpe_engine *engine;
  fz_cookie cookie;
  zpe_run_hooks hooks;
  void *hook_data;
  pdf_processor original; /* MuPDF's own operators of the hooked processors */
  int has_original;
  /* The text state's spacing, saved and restored with the graphics state;
     levels past ZPE_SPACING_DEPTH are counted, not kept. */
  zpe_text_spacing spacing;
  zpe_text_spacing saved_spacing[ZPE_SPACING_DEPTH];
  int spacing_depth;
  /* Every font the run selected, kept until it ends, so that a state saved
     or left over never names a font that is gone. */
  pdf_font_desc **fonts;
  size_t font_count, font_capacity;
  /* The resources of the page and of the forms being drawn, innermost last;
     levels past ZPE_RESOURCES_DEPTH are counted, not kept. */
  pdf_obj *resources[ZPE_RESOURCES_DEPTH];
  int resources_depth;
  /* The page zpe_pass_page runs and its document, or NULL. */
  pdf_page *page;
  zpe_document *document;
};

/* Errors. */
zpe_status zpe_fail(zpe_engine *engine, zpe_status status, const char *message);
/* Classifies the error caught by the enclosing fz_catch; `fallback` is the
   kind of a failure that is neither memory nor the time limit. */
zpe_status zpe_caught(zpe_engine *engine, zpe_status fallback);

/* Whether the document opens without a password given: it is not encrypted,
   or the empty password opens it as the user's or the owner's, or with the
   key length its encryption dictionary should have said (password.c). Throws. */
int zpe_opens_without_password(fz_context *ctx, pdf_document *pdf);

/* Whether MuPDF could read the program of the font it loaded as `font` from
   the dictionary `dict` (NULL when not known, which counts as readable):
   looked at once for the document, and only when MuPDF warned while it
   read the document (damage.c). Throws only for memory and the time
   limit. */
int zpe_font_program_readable(fz_context *ctx, zpe_document *document, pdf_font_desc *font,
                              pdf_obj *dict);
/* Whether the content of the run's page is whole (zpe_page_content_whole),
   looked at only when MuPDF warned while it read the document. Throws. */
int zpe_run_content_whole(fz_context *ctx, zpe_run *run, zpe_document *document);

/* Frees what the document holds beside MuPDF's document. */
void zpe_free_document(zpe_document *document);

/* A stream over the bytes of `buffer`, read in pieces, each piece a check of
   the deadline (input.c). Throws. */
fz_stream *zpe_open_input(fz_context *ctx, fz_buffer *buffer);

/* The document of the bytes of `buffer`, read through zpe_open_input.
   Throws. */
pdf_document *zpe_read_document(fz_context *ctx, fz_buffer *buffer);

/* Keeps in *pdf, read from `buffer`, the better of two readings when its
   cross-reference data looks faulty (MuPDF `warned` while reading it, a
   number no section gives, no page): the one read and one with the table
   rebuilt from the objects, used when it finds the encryption the first
   lost, more pages, as many with more of their content whole, or as many
   and fewer references to objects that are not there (reading.c). Either
   may need a password. Throws only for memory and the time limit. */
void zpe_choose_reading(fz_context *ctx, pdf_document **pdf, fz_buffer *buffer, int warned);

/* Gives the document a page tree of every page dictionary its objects hold
   when its own tree gives fewer pages that load (page_tree.c). Throws only
   for memory and the time limit. */
void zpe_mend_page_tree(fz_context *ctx, pdf_document *pdf);

/* Whether the error caught is one that must end the operation: memory, or
   the time limit. */
int zpe_caught_fatal(fz_context *ctx);

/* Whether the stream can be read and decoded to its end: MuPDF reads one
   whose decoding fails as one that ends there, telling so only in a
   warning (page_whole.c). Throws only for memory and the time limit. */
int zpe_stream_whole(fz_context *ctx, pdf_obj *ref);
/* Whether the stream dictionary is that of a font program (FontFile,
   FontFile2, FontFile3). */
int zpe_is_font_program(fz_context *ctx, pdf_obj *stream);
/* Whether what the page dictionary draws is in the file whole: every object
   its content streams and resources reach is there, and every stream among
   them but images and font programs decodes to its end. Each stream's
   answer is kept in `verdicts` when it is not NULL, and taken from there.
   Throws. */
int zpe_page_content_whole(fz_context *ctx, pdf_document *pdf, pdf_obj *page,
                           zpe_verdicts *verdicts);
/* The verdict kept for an object number, ZPE_VERDICT_UNKNOWN when none;
   keeping one may fail for memory, which leaves it unknown. */
int zpe_verdict(const zpe_verdicts *verdicts, int num);
void zpe_keep_verdict(zpe_verdicts *verdicts, int num, int verdict);

/* A walk of the objects `start` reaches (object_walk.c): each indirect
   object once, page trees downwards only. */
typedef struct zpe_object_walk {
  /* Called once for each object reached, with the reference to it; may
     throw. NULL for none. */
  void (*visit)(fz_context *ctx, pdf_obj *ref, pdf_obj *obj, void *data);
  void *data;
  size_t reached;  /* indirect objects that are there */
  size_t dangling; /* references to objects that are not */
} zpe_object_walk;
/* Throws. */
void zpe_walk_objects(fz_context *ctx, pdf_document *pdf, pdf_obj *start, zpe_object_walk *walk);

/* `items` with room for `needed` items of `size` bytes, its capacity doubled as often
   as that takes (from 64); throws when memory runs out, `items` then unchanged. */
void *zpe_grow(fz_context *ctx, void *items, size_t *capacity, size_t needed, size_t size);

/* Operations. Every function of the interface that calls MuPDF is one
   operation: zpe_begin clears the last error and, unless an operation is
   already in progress, arms the deadline; zpe_end gives the operation's
   status, ZPE_ERR_TIMEOUT once it went past its deadline whatever MuPDF made
   of that, and ZPE_ERR_MEMORY when a request for memory was refused for
   good. Neither throws. */
void zpe_begin(zpe_engine *engine);
zpe_status zpe_end(zpe_engine *engine, zpe_status status);
/* Whether the operation in progress is past its deadline; once it is, it
   stays so. Reads the clock every few calls. */
int zpe_past_deadline(zpe_engine *engine);
/* The same, reading the clock: before work that may take long. */
int zpe_past_deadline_now(zpe_engine *engine);
/* MuPDF's allocator for the engine (memory.c): it fails past the deadline
   and past the memory limit. */
fz_alloc_context zpe_allocator(zpe_engine *engine);

/* Runs. zpe_run_begin begins an operation, clears the run and makes it
   current; zpe_run_end makes it no longer current and ends the operation.
   Neither throws. */
void zpe_run_begin(zpe_engine *engine, zpe_run *run);
zpe_status zpe_run_end(zpe_engine *engine, zpe_status status);
/* Throws FZ_ERROR_ABORT once the operation in progress is past its
   deadline. */
void zpe_run_tick(fz_context *ctx);
/* Throws FZ_ERROR_ABORT when the operation in progress has gone past its
   deadline, without reading the clock: before results are made of what
   MuPDF may have cut short quietly. */
void zpe_stop_if_timed_out(fz_context *ctx);
/* The run in progress on the context's engine, or NULL. */
zpe_run *zpe_current_run(fz_context *ctx);
/* A run processor over `dev` whose content operators check the deadline and
   call the current run's hooks. Its usage ("View") decides which optional
   content is drawn; with none, all of it is. Throws. */
pdf_processor *zpe_new_run_processor(fz_context *ctx, fz_device *dev, fz_matrix ctm,
                                     const char *usage, fz_default_colorspaces *default_cs);
/* The font dictionary that the font named `name` in the resources being
   drawn is, when MuPDF loaded `font` from it; NULL when the name was looked
   up elsewhere (a pattern's or a glyph's resources). */
pdf_obj *zpe_font_dictionary(fz_context *ctx, zpe_run *run, const char *name, pdf_font_desc *font);
/* What each code of the simple font of `dict` reads as where its character
   map falls short (font_letters.c): an array of 256, each its letters ended
   by 0 or NULL, to free(); NULL when no code is read otherwise. Throws. */
const uint32_t **zpe_font_letters(fz_context *ctx, pdf_obj *dict);
/* Has MuPDF hand the text it holds to the device now, leaving every state as
   it was (a save and a restore of the graphics state). Throws. */
void zpe_flush_held_text(fz_context *ctx, pdf_processor *proc);
/* Runs the page's content stream through such a processor. Throws. */
void zpe_run_contents(fz_context *ctx, zpe_document *document, pdf_page *page, fz_device *dev,
                      fz_matrix ctm, const char *usage, fz_default_colorspaces *default_cs);

/* Pages. zpe_enter_page starts a call about a page, inside its operation:
   it answers ZPE_ERR_ARGUMENT for a page the document does not have, and
   makes the document the one MuPDF's warnings are told to. */
zpe_status zpe_enter_page(zpe_engine *engine, zpe_document *document, int32_t page);
pdf_page *zpe_load_page(fz_context *ctx, zpe_document *document, int32_t page);
/* The pages MuPDF counts, 0 when its page tree cannot be read. Throws only
   for memory and the time limit. */
int zpe_pages_found(fz_context *ctx, pdf_document *pdf);
/* The pages of the document's tree when each node of it says its type,
   counts the pages below it and is the parent its kids name, within a few
   dozen levels; -1 otherwise. Throws. */
int zpe_counted_pages(fz_context *ctx, pdf_document *pdf);
/* The page's dictionary, held by the document. Throws. */
pdf_obj *zpe_page_object(fz_context *ctx, zpe_document *document, int32_t page);
/* Loads MuPDF's page map of an opened document where it finds the pages its
   walk of the tree finds, so that a page is found at once; never throws.
   Dropped before the document. */
void zpe_load_page_map(fz_context *ctx, zpe_document *document);
void zpe_drop_page_map(fz_context *ctx, zpe_document *document);
/* The page's displayed bounds, and the transform from user space to MuPDF's
   page space (origin top left, y downwards). Throws. */
fz_rect zpe_page_bounds(fz_context *ctx, pdf_page *page, fz_matrix *user_to_device);
/* One pass of a page's content through a device made for it. `start` makes
   the device (it may set the run's hooks); `draw` runs the content into it,
   or, when NULL, the page's content stream runs with all optional content
   shown; `finish` takes the results from the closed device. All three throw;
   what they keep in `data` outlives the pass. */
typedef struct zpe_page_pass {
  fz_device *(*start)(fz_context *ctx, zpe_run *run, fz_rect bounds, fz_matrix user_to_device,
                      void *data);
  void (*draw)(fz_context *ctx, zpe_run *run, zpe_document *document, pdf_page *page,
               fz_device *dev, void *data);
  void (*finish)(fz_context *ctx, zpe_run *run, fz_device *dev, void *data);
  void *data;
} zpe_page_pass;
/* Enters the page, runs the pass as one operation and drops the page and
   the device; a failure neither of memory nor of time is ZPE_ERR_PAGE. */
zpe_status zpe_pass_page(zpe_engine *engine, zpe_document *document, int32_t page,
                         const zpe_page_pass *pass);
/* Composes the accents of the structured text's characters [0, count),
   each line's in place (structured_accents.c). */
void zpe_compose_text_accents(zpe_text_char *chars, size_t count);
/* zpe_page_text, the text the page shows given as MuPDF shows it to the
   device `also` makes too, in the same pass of its content (chars.c):
   `also` starts before the text layer's reading and finishes after it, its
   device closed and dropped with the text layer's. */
zpe_status zpe_page_text_sharing(zpe_engine *engine, zpe_document *document, int32_t page,
                                 zpe_bytes **out, uint32_t *damage, const zpe_page_pass *also);
/* MuPDF page space to the displayed page (origin bottom left, y upwards). */
fz_matrix zpe_device_to_displayed(fz_rect bounds);
/* PDF user space to the displayed page, and the displayed page's bounds. Throws. */
fz_matrix zpe_user_to_displayed(fz_context *ctx, pdf_page *page, fz_rect *bounds);

/* A copy of the image with every pixel under one of the areas (boxes on the
   displayed page) painted black, and its mask opaque there, where
   `image_to_page` draws the image's unit square; NULL when no pixel lies
   under an area, or, with *unreadable set, when the pixels cannot be
   decoded. Throws. */
fz_image *zpe_repainted_image(fz_context *ctx, fz_image *image, fz_matrix image_to_page,
                              const float (*areas)[4], size_t count, int *unreadable);

/* The first character the text layer reads for a glyph whose Unicode value
   is `ucs` (a ligature gives its first letter). */
uint32_t zpe_first_letter(int ucs);

/* Gives the optional content groups that pages copied into `to` through
   `map` draw the states `from`'s default configuration gives them
   (optional_content.c). Throws. */
void zpe_copy_optional_content(fz_context *ctx, pdf_graft_map *map, pdf_document *from,
                               pdf_document *to);

/* Merges the objects that MuPDF's writer merges at garbage level 3, as it
   does, before a save at level 2 (duplicates.c). Throws. */
void zpe_merge_duplicates(fz_context *ctx, pdf_document *pdf);

/* Saving: the document whole (not incremental), PDF 1.7, unused objects
   dropped. Throws. */
fz_buffer *zpe_save_pdf(fz_context *ctx, pdf_document *pdf);
zpe_bytes *zpe_bytes_from_buffer(fz_context *ctx, fz_buffer *buffer);
/* Both: the saved document as bytes for the host. */
zpe_bytes *zpe_save_to_bytes(fz_context *ctx, pdf_document *pdf);

#endif
