/* Editing a page's content.
 *
 * MuPDF's filter processor rewrites a content stream operator by operator;
 * it can leave out single glyphs and moves the text position over them, so
 * every other glyph keeps its font and exact place. It is driven here one
 * content stream at a time: each form is rewritten where it is drawn, into a
 * copy of its own, by a filter made for it. (MuPDF 1.21 rewriting forms by
 * itself composes their matrix in the wrong order, which would put glyphs
 * and images of forms in the wrong place.) Wrappers around the operators of
 * each filter keep the current matrix, so images are repainted exactly
 * where they are drawn; glyphs are numbered as the text layer numbers them,
 * in content order with forms where they are drawn. */

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "edit_levels.h"

static int aborting(fz_context *ctx) {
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
  return zpe_glyph_decide(ctx, &ed->glyphs, shown, origin);
}

/* Resources and drawn copies. */

static pdf_obj *resources_copy(fz_context *ctx, pdf_document *pdf, pdf_obj *resources) {
  pdf_obj *copy =
      pdf_is_dict(ctx, resources) ? pdf_copy_dict(ctx, resources) : pdf_new_dict(ctx, pdf, 2);
  fz_try(ctx) {
    pdf_obj *xobjects = pdf_dict_get(ctx, copy, PDF_NAME(XObject));
    pdf_dict_put_drop(
        ctx, copy, PDF_NAME(XObject),
        pdf_is_dict(ctx, xobjects) ? pdf_copy_dict(ctx, xobjects) : pdf_new_dict(ctx, pdf, 4));
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, copy);
    fz_rethrow(ctx);
  }
  return copy;
}

static void fresh_name(page_editor *ed, fz_context *ctx, pdf_obj *xobjects, const char *prefix,
                       char name[32]) {
  do {
    snprintf(name, 32, "%s%u", prefix, ed->next_name++);
  } while (pdf_dict_gets(ctx, xobjects, name) != NULL);
}

/* Draws `xobject` (an image when `image` is given, else a form) from the
   stream of `level` under a new name. */
static void draw_copy(fz_context *ctx, content_level *level, pdf_processor *proc, pdf_obj *xobject,
                      fz_image *image, pdf_obj *page_res) {
  char name[32];
  pdf_obj *xobjects = pdf_dict_get(ctx, level->resources, PDF_NAME(XObject));
  fresh_name(editor_of(ctx), ctx, xobjects, image != NULL ? "ZpI" : "ZpF", name);
  pdf_dict_puts(ctx, xobjects, name, xobject);
  if (image != NULL) {
    level->original.op_Do_image(ctx, proc, name, image);
  } else {
    level->original.op_Do_form(ctx, proc, name, xobject, page_res);
  }
}

/* Content streams. */

static void filter_stream(fz_context *ctx, page_editor *ed, fz_buffer *out, pdf_obj *stream,
                          pdf_obj *resources, pdf_obj *new_resources, fz_matrix base, pdf_obj *form,
                          int form_depth);

static pdf_obj *rewritten_form(fz_context *ctx, page_editor *ed, const content_level *level,
                               pdf_obj *form, pdf_obj *page_res) {
  pdf_obj *resources = pdf_xobject_resources(ctx, form);
  if (!pdf_is_dict(ctx, resources)) resources = page_res;
  fz_matrix base = fz_concat(pdf_xobject_matrix(ctx, form), current_matrix(level));
  fz_buffer *content = fz_new_buffer(ctx, 1024);
  pdf_obj *new_resources = NULL;
  pdf_obj *dict = NULL;
  pdf_obj *copy = NULL;
  fz_var(new_resources);
  fz_var(dict);
  fz_try(ctx) {
    new_resources = pdf_new_dict(ctx, ed->pdf, 4);
    filter_stream(ctx, ed, content, form, resources, new_resources, base, form,
                  level->form_depth + 1);
    dict = pdf_copy_dict(ctx, form);
    pdf_dict_del(ctx, dict, PDF_NAME(Filter));
    pdf_dict_del(ctx, dict, PDF_NAME(DecodeParms));
    pdf_dict_del(ctx, dict, PDF_NAME(Length));
    pdf_dict_put(ctx, dict, PDF_NAME(Resources), new_resources);
    copy = pdf_add_stream(ctx, ed->pdf, content, dict, 0);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, dict);
    pdf_drop_obj(ctx, new_resources);
    fz_drop_buffer(ctx, content);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return copy;
}

static int is_drawing(const content_level *level, fz_context *ctx, pdf_obj *form) {
  for (; level != NULL; level = level->parent) {
    if (level->form != NULL && pdf_objcmp_resolve(ctx, level->form, form) == 0) return 1;
  }
  return 0;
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

static void edit_Do_form(fz_context *ctx, pdf_processor *proc, const char *name, pdf_obj *form,
                         pdf_obj *page_res) {
  zpe_run_tick(ctx);
  page_editor *ed = editor_of(ctx);
  content_level *level = level_of(ctx, proc);
  if (level->form_depth >= MAX_FORM_DEPTH || is_drawing(level, ctx, form)) return;
  pdf_obj *copy = NULL;
  fz_var(level);
  fz_var(copy);
  fz_try(ctx) {
    copy = rewritten_form(ctx, ed, level, form, page_res);
    draw_copy(ctx, level, proc, copy, NULL, page_res);
  }
  fz_always(ctx) { pdf_drop_obj(ctx, copy); }
  fz_catch(ctx) {
    if (aborting(ctx)) fz_rethrow(ctx);
    /* Left as it was: the caller says what it may still hold. */
    ed->result->forms_unrewritten++;
    level->original.op_Do_form(ctx, proc, name, form, page_res);
  }
}

/* The repainted copy of an image drawn in the current matrix, or NULL when it
   stays as it is. */
static fz_image *repainted(fz_context *ctx, page_editor *ed, const content_level *level,
                           fz_image *image) {
  const zpe_page_edit *edit = ed->edit;
  if (edit->image_area_count == 0) return NULL;
  int unreadable = 0;
  fz_image *copy =
      zpe_repainted_image(ctx, image, fz_concat(current_matrix(level), ed->user_to_page),
                          edit->image_areas, edit->image_area_count, &unreadable);
  if (unreadable) ed->result->images_unreadable++;
  return copy;
}

static void draw_repainted(fz_context *ctx, page_editor *ed, content_level *level,
                           pdf_processor *proc, fz_image *image) {
  pdf_obj *ref = NULL;
  fz_var(ref);
  fz_try(ctx) {
    ed->image_write_failed = 1;
    ref = pdf_add_image(ctx, ed->pdf, image);
    ed->image_write_failed = 0;
    draw_copy(ctx, level, proc, ref, image, NULL);
    ed->result->images_repainted++;
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, ref);
    fz_drop_image(ctx, image);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

/* Draws the repainted copy of the image when some of it lies under an area;
   0 when it stays as it is. */
static int drew_repainted(fz_context *ctx, pdf_processor *proc, fz_image *image) {
  zpe_run_tick(ctx);
  page_editor *ed = editor_of(ctx);
  content_level *level = level_of(ctx, proc);
  fz_image *copy = repainted(ctx, ed, level, image);
  if (copy == NULL) return 0;
  draw_repainted(ctx, ed, level, proc, copy);
  return 1;
}

static void edit_Do_image(fz_context *ctx, pdf_processor *proc, const char *name, fz_image *image) {
  if (!drew_repainted(ctx, proc, image)) {
    level_of(ctx, proc)->original.op_Do_image(ctx, proc, name, image);
  }
}

/* A repainted inline image is drawn as an image object: MuPDF writes inline
   only the images it read from a file. */
static void edit_BI(fz_context *ctx, pdf_processor *proc, fz_image *image,
                    const char *colorspace_name) {
  if (!drew_repainted(ctx, proc, image)) {
    level_of(ctx, proc)->original.op_BI(ctx, proc, image, colorspace_name);
  }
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
  HOOK(op_Do_form, edit_Do_form);
  HOOK(op_Do_image, edit_Do_image);
  HOOK(op_BI, edit_BI);
  HOOK(op_BDC, edit_BDC);
  HOOK(op_DP, edit_DP);
  zpe_hook_text_position(level);
}

static content_level *new_level(fz_context *ctx, page_editor *ed, pdf_obj *resources,
                                fz_matrix base, pdf_obj *form, int form_depth) {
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
  level->base = base;
  level->form = form;
  level->form_depth = form_depth;
  level->parent = ed->top;
  fz_try(ctx) { level->resources = resources_copy(ctx, ed->pdf, resources); }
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

/* Rewrites `stream`, drawn in `base`, into `out`; the resources it still uses
   go into `new_resources`. */
static void filter_stream(fz_context *ctx, page_editor *ed, fz_buffer *out, pdf_obj *stream,
                          pdf_obj *resources, pdf_obj *new_resources, fz_matrix base, pdf_obj *form,
                          int form_depth) {
  content_level *level = new_level(ctx, ed, resources, base, form, form_depth);
  pdf_processor *writer = NULL;
  fz_var(writer);
  fz_try(ctx) {
    writer = pdf_new_buffer_processor(ctx, out, 0);
    level->filter = pdf_new_filter_processor(ctx, ed->pdf, writer, level->resources, new_resources,
                                             -1, base, &ed->options);
    hook_operators(level);
    ed->top = level;
    pdf_process_contents(ctx, level->filter, ed->pdf, level->resources, stream,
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

/* The overlay. */

/* The font file embedded whole (MuPDF finds one already added to the
   document again, by its digest), with a ToUnicode map made from its cmap so
   that readers extract the text. */
static void embed_font_file(fz_context *ctx, page_editor *ed, pdf_obj *fonts, const char *name,
                            const char *path) {
  fz_font *font = fz_new_font_from_file(ctx, NULL, path, 0, 0);
  pdf_obj *ref = NULL;
  fz_var(ref);
  fz_try(ctx) {
    ref = pdf_add_cid_font(ctx, ed->pdf, font);
    pdf_dict_puts(ctx, fonts, name, ref);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, ref);
    fz_drop_font(ctx, font);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static pdf_obj *overlay_fonts(fz_context *ctx, page_editor *ed) {
  const zpe_page_edit *edit = ed->edit;
  pdf_obj *fonts = pdf_new_dict(
      ctx, ed->pdf, (int)(edit->overlay_font_count + edit->overlay_font_file_count) + 1);
  fz_try(ctx) {
    for (size_t i = 0; i < edit->overlay_font_count; i++) {
      char name[24];
      snprintf(name, sizeof name, "F%zu", i);
      pdf_obj *font = pdf_dict_puts_dict(ctx, fonts, name, 4);
      pdf_dict_put(ctx, font, PDF_NAME(Type), PDF_NAME(Font));
      pdf_dict_put(ctx, font, PDF_NAME(Subtype), PDF_NAME(Type1));
      pdf_dict_put_name(ctx, font, PDF_NAME(BaseFont), edit->overlay_fonts[i]);
      pdf_dict_put(ctx, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
    }
    for (size_t i = 0; i < edit->overlay_font_file_count; i++) {
      char name[24];
      snprintf(name, sizeof name, "U%zu", i);
      embed_font_file(ctx, ed, fonts, name, edit->overlay_font_files[i]);
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, fonts);
    fz_rethrow(ctx);
  }
  return fonts;
}

/* The overlay is a form of its own, in points on the displayed page: it
   needs no name in the page's resources but its own. */
static void draw_overlay(fz_context *ctx, page_editor *ed, fz_rect bounds, fz_buffer *out,
                         pdf_obj *new_resources) {
  const zpe_page_edit *edit = ed->edit;
  fz_buffer *content =
      fz_new_buffer_from_copied_data(ctx, (const unsigned char *)edit->overlay, edit->overlay_size);
  pdf_obj *dict = NULL;
  pdf_obj *form = NULL;
  fz_var(dict);
  fz_var(form);
  fz_try(ctx) {
    dict = pdf_new_dict(ctx, ed->pdf, 6);
    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
    pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Form));
    pdf_dict_put_rect(ctx, dict, PDF_NAME(BBox),
                      fz_make_rect(0, 0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0));
    pdf_dict_put_matrix(ctx, dict, PDF_NAME(Matrix), fz_invert_matrix(ed->user_to_page));
    pdf_obj *resources = pdf_dict_put_dict(ctx, dict, PDF_NAME(Resources), 1);
    pdf_dict_put_drop(ctx, resources, PDF_NAME(Font), overlay_fonts(ctx, ed));
    form = pdf_add_stream(ctx, ed->pdf, content, dict, 0);

    pdf_obj *xobjects = pdf_dict_get(ctx, new_resources, PDF_NAME(XObject));
    if (xobjects == NULL) xobjects = pdf_dict_put_dict(ctx, new_resources, PDF_NAME(XObject), 1);
    char name[32];
    fresh_name(ed, ctx, xobjects, "ZpOverlay", name);
    pdf_dict_puts(ctx, xobjects, name, form);
    fz_append_printf(ctx, out, "\nq /%s Do Q\n", name);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, form);
    pdf_drop_obj(ctx, dict);
    fz_drop_buffer(ctx, content);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

/* The page. */

static void rewrite_contents(fz_context *ctx, page_editor *ed, pdf_page *page, fz_buffer *out,
                             pdf_obj *new_resources) {
  filter_stream(ctx, ed, out, pdf_page_contents(ctx, page), pdf_page_resources(ctx, page),
                new_resources, fz_identity, NULL, 0);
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
    if (ed->edit->overlay_size > 0) draw_overlay(ctx, ed, bounds, content, new_resources);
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
