#ifndef ZEPHANE_PDF_ENGINE_EDIT_LEVELS_H
#define ZEPHANE_PDF_ENGINE_EDIT_LEVELS_H

/* What an edit keeps about the content streams it is rewriting: one level
   per stream, the page's and those of the forms drawn from it, each with
   the filter that rewrites it and the state its operators change. */

#include "glyph_match.h"
#include "internal.h"

/* Forms and patterns nested deeper than this are not drawn, like those that
   draw themselves. */
#define MAX_DRAWN_DEPTH 64

/* What q saves and Q restores, of what the edit follows. */
typedef struct level_state {
  fz_matrix ctm; /* relative to the level's base */
  float leading; /* the text leading, TL */
} level_state;

typedef struct content_level content_level;

/* One content stream being rewritten. */
struct content_level {
  content_level *parent;
  pdf_processor *filter;
  pdf_processor original; /* the filter's own operators */
  pdf_obj *resources;     /* a copy of the stream's resources, where drawn copies get names */
  pdf_obj *drawn;         /* the form or pattern drawn, NULL for the page */
  int depth_drawn;        /* how many forms and patterns draw it */
  fz_matrix base;         /* the stream's space to the page's user space */
  level_state *states;    /* one per q level */
  size_t depth, capacity;
  fz_matrix text_line; /* the text line matrix of the text object in progress */
  int in_pattern;      /* the stream is a tiling pattern's, whose cells are `lattice` */
  zpe_lattice lattice;
};

typedef struct page_editor {
  pdf_document *pdf;
  fz_matrix user_to_page;
  const zpe_page_edit *edit;
  zpe_glyph_matcher glyphs;
  zpe_page_edit_result *result;
  int image_write_failed; /* a repainted image could not be written */
  unsigned next_name;
  content_level *top;
  pdf_filter_options options;
} page_editor;

static inline page_editor *editor_of(fz_context *ctx) { return zpe_current_run(ctx)->hook_data; }

/* The level whose filter `proc` is. Throws when there is none. */
static inline content_level *level_of(fz_context *ctx, pdf_processor *proc) {
  for (content_level *level = editor_of(ctx)->top; level != NULL; level = level->parent) {
    if (level->filter == proc) return level;
  }
  fz_throw(ctx, FZ_ERROR_GENERIC, "operator of an unknown content stream");
}

static inline fz_matrix current_matrix(const content_level *level) {
  return fz_concat(level->states[level->depth].ctm, level->base);
}

/* A content stream to rewrite: its resources, the space it draws in, what
   draws it (NULL and 0 for the page) and, for a pattern's, its cells. */
typedef struct stream_rewrite {
  pdf_obj *stream;
  pdf_obj *resources;
  fz_matrix base;
  pdf_obj *drawn;
  int depth;
  const zpe_lattice *lattice;
} stream_rewrite;

/* Rewrites the stream into `out`; the resources it still uses go into
   `new_resources`. Throws. */
void zpe_filter_stream(fz_context *ctx, page_editor *ed, fz_buffer *out, pdf_obj *new_resources,
                       const stream_rewrite *what);

/* A name not in `names`, made of `prefix` and a number. */
void zpe_fresh_name(page_editor *ed, fz_context *ctx, pdf_obj *names, const char *prefix,
                    char name[32]);

/* Whether the error caught must end the edit: past the deadline, out of
   memory or aborted. */
int zpe_edit_aborting(fz_context *ctx);

/* Replaces the level's operators that draw forms, patterns and images
   (edit_drawn.c) and those that position text (edit_text.c). */
void zpe_hook_drawn(content_level *level);
void zpe_hook_text_position(content_level *level);

/* Draws the edit's overlay over the page's rewritten content (edit_overlay.c).
   Throws. */
void zpe_draw_overlay(fz_context *ctx, page_editor *ed, fz_rect bounds, fz_buffer *out,
                      pdf_obj *new_resources);

#endif
