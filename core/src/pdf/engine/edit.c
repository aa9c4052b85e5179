/* Editing a page's content.
 *
 * MuPDF's filter processor rewrites a content stream operator by operator;
 * it can leave out single glyphs and moves the text position over them, so
 * every other glyph keeps its font and exact place. It is driven here one
 * content stream at a time: each form and tiling pattern is rewritten where
 * it is drawn, into a copy of its own, by a filter made for it
 * (edit_drawn.c). (MuPDF 1.21 rewriting forms by itself composes their
 * matrix in the wrong order, which would put glyphs and images of forms in
 * the wrong place.) Wrappers around the operators of each filter keep the
 * current matrix, so images are repainted exactly where they are drawn;
 * glyphs are numbered as the text layer numbers them, in content order with
 * forms where they are drawn. */

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "edit_levels.h"

int zpe_edit_aborting(fz_context *ctx) {
  zpe_engine *engine = fz_user_context(ctx);
  return fz_caught(ctx) == FZ_ERROR_ABORT || fz_caught(ctx) == FZ_ERROR_MEMORY || engine->timed_out;
}

/* Glyphs. */

static int on_glyph(fz_context *ctx, void *opaque, int *ucs, int ucslen, fz_matrix trm,
                    fz_matrix ctm, fz_rect bbox) {
  (void)bbox;
  page_editor *ed = opaque;
  zpe_run_tick(ctx);
  uint32_t shown = ucslen > 0 ? zpe_first_letter(ucs[0]) : 0xFFFD;
  fz_point origin =
      fz_transform_point(fz_make_point(0, 0), fz_concat(fz_concat(trm, ctm), ed->user_to_page));
  const content_level *level = ed->top;
  return zpe_glyph_decide(ctx, &ed->glyphs, shown, origin,
                          level != NULL && level->in_pattern ? &level->lattice : NULL);
}

/* Resources. */

static pdf_obj *resources_copy(fz_context *ctx, pdf_document *pdf, pdf_obj *resources) {
  pdf_obj *copy =
      pdf_is_dict(ctx, resources) ? pdf_copy_dict(ctx, resources) : pdf_new_dict(ctx, pdf, 2);
  fz_try(ctx) {
    pdf_obj *kinds[] = {PDF_NAME(XObject), PDF_NAME(Pattern)};
    for (size_t i = 0; i < sizeof kinds / sizeof *kinds; i++) {
      pdf_obj *named = pdf_dict_get(ctx, copy, kinds[i]);
      pdf_dict_put_drop(
          ctx, copy, kinds[i],
          pdf_is_dict(ctx, named) ? pdf_copy_dict(ctx, named) : pdf_new_dict(ctx, pdf, 4));
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

void zpe_fresh_name(page_editor *ed, fz_context *ctx, pdf_obj *names, const char *prefix,
                    char name[32]) {
  do {
    snprintf(name, 32, "%s%u", prefix, ed->next_name++);
  } while (pdf_dict_gets(ctx, names, name) != NULL);
}

/* The operators. Each keeps the deadline, then does its part and calls the
   filter's own. */

static void edit_q(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  if (level->depth + 1 >= level->capacity) {
    size_t capacity = level->capacity * 2;
    level_state *grown = realloc(level->states, capacity * sizeof *grown);
    if (grown == NULL) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
    level->states = grown;
    level->capacity = capacity;
  }
  level->states[level->depth + 1] = level->states[level->depth];
  level->depth++;
  level->original.op_q(ctx, proc);
}

static void edit_Q(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  if (level->depth > 0) level->depth--;
  level->original.op_Q(ctx, proc);
}

static void edit_cm(fz_context *ctx, pdf_processor *proc, float a, float b, float c, float d,
                    float e, float f) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  level_state *state = &level->states[level->depth];
  state->ctm = fz_concat(fz_make_matrix(a, b, c, d, e, f), state->ctm);
  level->original.op_cm(ctx, proc, a, b, c, d, e, f);
}

/* Marked content may carry the text it stands for (ActualText), a
   description (Alt) or an expansion (E): readers extract them with the text,
   so they go. NULL when the properties have none. */
static pdf_obj *without_alternate_texts(fz_context *ctx, pdf_obj *properties) {
  if (!pdf_is_dict(ctx, properties)) return NULL;
  if (pdf_dict_get(ctx, properties, PDF_NAME(ActualText)) == NULL &&
      pdf_dict_get(ctx, properties, PDF_NAME(Alt)) == NULL &&
      pdf_dict_get(ctx, properties, PDF_NAME(E)) == NULL) {
    return NULL;
  }
  pdf_obj *copy = pdf_copy_dict(ctx, properties);
  pdf_dict_del(ctx, copy, PDF_NAME(ActualText));
  pdf_dict_del(ctx, copy, PDF_NAME(Alt));
  pdf_dict_del(ctx, copy, PDF_NAME(E));
  return copy;
}

typedef void marked_content_op(fz_context *ctx, pdf_processor *proc, const char *tag, pdf_obj *raw,
                               pdf_obj *cooked);

static void pass_marked_content(fz_context *ctx, pdf_processor *proc, marked_content_op *op,
                                const char *tag, pdf_obj *raw, pdf_obj *cooked) {
  pdf_obj *plain = without_alternate_texts(ctx, cooked);
  if (plain == NULL) {
    op(ctx, proc, tag, raw, cooked);
    return;
  }
  fz_try(ctx) { op(ctx, proc, tag, plain, plain); }
  fz_always(ctx) { pdf_drop_obj(ctx, plain); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static void edit_BDC(fz_context *ctx, pdf_processor *proc, const char *tag, pdf_obj *raw,
                     pdf_obj *cooked) {
  zpe_run_tick(ctx);
  pass_marked_content(ctx, proc, level_of(ctx, proc)->original.op_BDC, tag, raw, cooked);
}

static void edit_DP(fz_context *ctx, pdf_processor *proc, const char *tag, pdf_obj *raw,
                    pdf_obj *cooked) {
  zpe_run_tick(ctx);
  pass_marked_content(ctx, proc, level_of(ctx, proc)->original.op_DP, tag, raw, cooked);
}

/* An operator the filter leaves out stays out. */
#define HOOK(op, hook) \
  if (proc->op != NULL) proc->op = hook

static void hook_operators(content_level *level) {
  pdf_processor *proc = level->filter;
  level->original = *proc;
  HOOK(op_q, edit_q);
  HOOK(op_Q, edit_Q);
  HOOK(op_cm, edit_cm);
  HOOK(op_BDC, edit_BDC);
  HOOK(op_DP, edit_DP);
  zpe_hook_drawn(level);
  zpe_hook_text_position(level);
}

static content_level *new_level(fz_context *ctx, page_editor *ed, const stream_rewrite *what) {
  content_level *level = calloc(1, sizeof *level);
  level_state *states = malloc(16 * sizeof *states);
  if (level == NULL || states == NULL) {
    free(level);
    free(states);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  /* A form draws in the graphics state it is drawn in, its leading included. */
  states[0].ctm = fz_identity;
  states[0].leading = ed->top != NULL ? ed->top->states[ed->top->depth].leading : 0;
  level->states = states;
  level->capacity = 16;
  level->text_line = fz_identity;
  level->base = what->base;
  level->drawn = what->drawn;
  level->depth_drawn = what->depth;
  level->in_pattern = what->lattice != NULL;
  if (what->lattice != NULL) level->lattice = *what->lattice;
  level->parent = ed->top;
  fz_try(ctx) { level->resources = resources_copy(ctx, ed->pdf, what->resources); }
  fz_catch(ctx) {
    free(states);
    free(level);
    fz_rethrow(ctx);
  }
  return level;
}

static void drop_level(fz_context *ctx, content_level *level) {
  if (level == NULL) return;
  pdf_drop_processor(ctx, level->filter);
  pdf_drop_obj(ctx, level->resources);
  free(level->states);
  free(level);
}

void zpe_filter_stream(fz_context *ctx, page_editor *ed, fz_buffer *out, pdf_obj *new_resources,
                       const stream_rewrite *what) {
  content_level *level = new_level(ctx, ed, what);
  pdf_processor *writer = NULL;
  fz_var(writer);
  fz_try(ctx) {
    writer = pdf_new_buffer_processor(ctx, out, 0);
    level->filter = pdf_new_filter_processor(ctx, ed->pdf, writer, level->resources, new_resources,
                                             -1, what->base, &ed->options);
    hook_operators(level);
    ed->top = level;
    pdf_process_contents(ctx, level->filter, ed->pdf, level->resources, what->stream,
                         &zpe_current_run(ctx)->cookie);
    pdf_close_processor(ctx, level->filter);
    pdf_close_processor(ctx, writer);
  }
  fz_always(ctx) {
    ed->top = level->parent;
    pdf_drop_processor(ctx, writer);
    drop_level(ctx, level);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

/* The page. */

static void rewrite_contents(fz_context *ctx, page_editor *ed, pdf_page *page, fz_buffer *out,
                             pdf_obj *new_resources) {
  const stream_rewrite contents = {
      pdf_page_contents(ctx, page), pdf_page_resources(ctx, page), fz_identity, NULL, 0, NULL};
  zpe_filter_stream(ctx, ed, out, new_resources, &contents);
  /* The interpreter stops quietly at an abort or after a failed operator;
     neither may pass for a finished edit. */
  zpe_stop_if_timed_out(ctx);
  if (ed->image_write_failed) fz_throw(ctx, FZ_ERROR_GENERIC, "repainted image not written");
}

static void edit_loaded_page(fz_context *ctx, page_editor *ed, pdf_page *page) {
  fz_rect bounds;
  ed->user_to_page = zpe_user_to_displayed(ctx, page, &bounds);
  fz_buffer *content = NULL;
  pdf_obj *new_resources = NULL;
  pdf_obj *contents = NULL;
  fz_var(content);
  fz_var(new_resources);
  fz_var(contents);
  fz_try(ctx) {
    content = fz_new_buffer(ctx, 4096);
    new_resources = pdf_new_dict(ctx, ed->pdf, 4);
    rewrite_contents(ctx, ed, page, content, new_resources);
    if (!zpe_glyph_all_found(&ed->glyphs) && zpe_glyph_plan_second_pass(ctx, &ed->glyphs)) {
      /* Again from the start; what the first pass made is left unused. */
      fz_drop_buffer(ctx, content);
      content = NULL;
      pdf_drop_obj(ctx, new_resources);
      new_resources = NULL;
      memset(ed->result, 0, sizeof *ed->result);
      content = fz_new_buffer(ctx, 4096);
      new_resources = pdf_new_dict(ctx, ed->pdf, 4);
      rewrite_contents(ctx, ed, page, content, new_resources);
    }
    if (ed->edit->overlay_size > 0) zpe_draw_overlay(ctx, ed, bounds, content, new_resources);
    contents = pdf_add_stream(ctx, ed->pdf, content, NULL, 0);
    pdf_dict_put(ctx, page->obj, PDF_NAME(Contents), contents);
    pdf_dict_put(ctx, page->obj, PDF_NAME(Resources), new_resources);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, contents);
    pdf_drop_obj(ctx, new_resources);
    fz_drop_buffer(ctx, content);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static int is_valid_edit(const zpe_page_edit *edit) {
  if ((edit->glyphs == NULL && edit->glyph_count > 0) ||
      (edit->image_areas == NULL && edit->image_area_count > 0) ||
      (edit->overlay == NULL && edit->overlay_size > 0) ||
      (edit->overlay_fonts == NULL && edit->overlay_font_count > 0) ||
      (edit->overlay_font_files == NULL && edit->overlay_font_file_count > 0)) {
    return 0;
  }
  for (size_t i = 1; i < edit->glyph_count; i++) {
    if (edit->glyphs[i].glyph <= edit->glyphs[i - 1].glyph) return 0;
  }
  for (size_t i = 0; i < edit->overlay_font_count; i++) {
    if (edit->overlay_fonts[i] == NULL || edit->overlay_fonts[i][0] == '\0') return 0;
  }
  for (size_t i = 0; i < edit->overlay_font_file_count; i++) {
    if (edit->overlay_font_files[i] == NULL || edit->overlay_font_files[i][0] == '\0') return 0;
  }
  return 1;
}

zpe_status zpe_edit_page(zpe_engine *engine, zpe_document *document, int32_t page,
                         const zpe_page_edit *edit, uint8_t *removed,
                         zpe_page_edit_result *result) {
  if (engine == NULL || document == NULL || edit == NULL || result == NULL ||
      (removed == NULL && edit->glyph_count > 0)) {
    return ZPE_ERR_ARGUMENT;
  }
  memset(result, 0, sizeof *result);
  if (edit->glyph_count > 0) memset(removed, 0, edit->glyph_count);
  if (!is_valid_edit(edit)) return zpe_fail(engine, ZPE_ERR_ARGUMENT, "malformed page edit");
  zpe_run run;
  zpe_run_begin(engine, &run);
  zpe_status status = zpe_enter_page(engine, document, page);
  if (status != ZPE_OK) return zpe_run_end(engine, status);

  fz_context *ctx = engine->ctx;
  page_editor ed;
  memset(&ed, 0, sizeof ed);
  ed.pdf = document->pdf;
  ed.edit = edit;
  ed.glyphs.refs = edit->glyphs;
  ed.glyphs.ref_count = edit->glyph_count;
  ed.glyphs.removed = removed;
  ed.result = result;
  ed.options.opaque = &ed;
  ed.options.text_filter = on_glyph;
  ed.options.sanitize = 1;

  pdf_page *loaded = NULL;
  fz_var(loaded);
  fz_var(status);
  run.hook_data = &ed;
  fz_try(ctx) {
    loaded = zpe_load_page(ctx, document, page);
    edit_loaded_page(ctx, &ed, loaded);
  }
  fz_always(ctx) { fz_drop_page(ctx, (fz_page *)loaded); }
  fz_catch(ctx) {
    status = zpe_caught(engine, ZPE_ERR_INTERNAL);
    if (ed.image_write_failed && status != ZPE_ERR_TIMEOUT) status = ZPE_ERR_IMAGE_WRITE;
  }
  status = zpe_run_end(engine, status);
  zpe_glyph_matcher_free(&ed.glyphs);
  if (status != ZPE_OK && edit->glyph_count > 0) memset(removed, 0, edit->glyph_count);
  return status;
}
