/* Operations under a deadline, and runs of page content.
 *
 * MuPDF checks its cookie only between the operators of the stream it is
 * interpreting, not inside the forms those operators draw, so a small file
 * whose forms draw each other ten times over would run for ever. The run
 * processor made here checks the deadline in its content operators
 * themselves, at every depth, and throws FZ_ERROR_ABORT past it; the
 * allocator and the document's input stream check it too, so decoding a
 * stream stops there as well. The same operators tell the current run where
 * text objects begin and which font descriptor each font comes from. */

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "internal.h"

static double monotonic_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

void zpe_begin(zpe_engine *engine) {
  engine->last_error[0] = '\0';
  if (engine->operations++ > 0) return;
  /* MuPDF tells a warning repeated from an earlier operation only once. */
  fz_flush_warnings(engine->ctx);
  engine->deadline = monotonic_seconds() + (double)engine->time_limit_ms / 1000.0;
  engine->ticks = 0;
  engine->timed_out = 0;
  engine->refused_size = 0;
}

zpe_status zpe_end(zpe_engine *engine, zpe_status status) {
  if (engine->operations == 1 && !engine->timed_out && monotonic_seconds() > engine->deadline) {
    engine->timed_out = 1;
  }
  if (engine->timed_out) {
    status = ZPE_ERR_TIMEOUT;
    if (engine->last_error[0] == '\0') zpe_fail(engine, status, "time limit reached");
  } else if (status == ZPE_OK && engine->refused_size != 0) {
    status = zpe_fail(engine, ZPE_ERR_MEMORY, "memory limit reached");
  }
  if (engine->operations > 0 && --engine->operations == 0) {
    engine->timed_out = 0;
    engine->document = NULL;
  }
  return status;
}

/* Reading the clock costs little, but the deadline only needs checking every
   few dozen steps. */
enum { TICKS_PER_CHECK = 32 };

int zpe_past_deadline(zpe_engine *engine) {
  if (engine->operations == 0) return 0;
  if (engine->timed_out) return 1;
  if (engine->ticks++ % TICKS_PER_CHECK != 0) return 0;
  return zpe_past_deadline_now(engine);
}

int zpe_past_deadline_now(zpe_engine *engine) {
  if (engine->operations == 0) return 0;
  if (engine->timed_out) return 1;
  if (monotonic_seconds() <= engine->deadline) return 0;
  engine->timed_out = 1;
  if (engine->run != NULL) engine->run->cookie.abort = 1;
  return 1;
}

void zpe_run_begin(zpe_engine *engine, zpe_run *run) {
  zpe_begin(engine);
  memset(run, 0, sizeof *run);
  run->engine = engine;
  engine->run = run;
}

static void push_resources(zpe_run *run, pdf_obj *resources) {
  if (run->resources_depth < ZPE_RESOURCES_DEPTH) {
    run->resources[run->resources_depth] = resources;
  }
  run->resources_depth++;
}

static void pop_resources(zpe_run *run) {
  if (run->resources_depth > 0) run->resources_depth--;
}

pdf_obj *zpe_font_dictionary(fz_context *ctx, zpe_run *run, const char *name, pdf_font_desc *font) {
  int depth = run->resources_depth;
  if (depth == 0 || depth > ZPE_RESOURCES_DEPTH) return NULL;
  pdf_obj *fonts = pdf_dict_get(ctx, run->resources[depth - 1], PDF_NAME(Font));
  pdf_obj *dict = pdf_dict_gets(ctx, fonts, name);
  if (!pdf_is_indirect(ctx, dict)) return NULL;
  /* MuPDF keeps each font it loads under its dictionary. */
  pdf_font_desc *loaded = pdf_find_item(ctx, font->storable.drop, dict);
  if (loaded == NULL) return NULL;
  pdf_drop_font(ctx, loaded);
  return loaded == font ? dict : NULL;
}

zpe_status zpe_run_end(zpe_engine *engine, zpe_status status) {
  zpe_run *run = engine->run;
  engine->run = NULL;
  if (run != NULL) {
    for (size_t i = 0; i < run->font_count; i++) pdf_drop_font(engine->ctx, run->fonts[i]);
    free(run->fonts);
    run->fonts = NULL;
    run->font_count = 0;
  }
  return zpe_end(engine, status);
}

zpe_run *zpe_current_run(fz_context *ctx) {
  zpe_engine *engine = fz_user_context(ctx);
  return engine != NULL ? engine->run : NULL;
}

void zpe_run_tick(fz_context *ctx) {
  zpe_engine *engine = fz_user_context(ctx);
  if (engine != NULL && zpe_past_deadline(engine)) {
    fz_throw(ctx, FZ_ERROR_ABORT, "time limit reached");
  }
}

void zpe_stop_if_timed_out(fz_context *ctx) {
  zpe_engine *engine = fz_user_context(ctx);
  if (engine != NULL && engine->timed_out) fz_throw(ctx, FZ_ERROR_ABORT, "time limit reached");
}

static const pdf_processor *original(fz_context *ctx) { return &zpe_current_run(ctx)->original; }

static void save_spacing(zpe_run *run) {
  if (run->spacing_depth < ZPE_SPACING_DEPTH) {
    run->saved_spacing[run->spacing_depth] = run->spacing;
  }
  run->spacing_depth++;
}

/* An unbalanced restore leaves the state as it is, as MuPDF does. */
static void restore_spacing(zpe_run *run) {
  if (run->spacing_depth == 0) return;
  run->spacing_depth--;
  if (run->spacing_depth < ZPE_SPACING_DEPTH) {
    run->spacing = run->saved_spacing[run->spacing_depth];
  }
}

static void hook_q(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_q(ctx, proc);
  save_spacing(zpe_current_run(ctx));
}

static void hook_Q(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_Q(ctx, proc);
  restore_spacing(zpe_current_run(ctx));
}

void zpe_flush_held_text(fz_context *ctx, pdf_processor *proc) {
  original(ctx)->op_q(ctx, proc);
  original(ctx)->op_Q(ctx, proc);
}

static void hook_cm(fz_context *ctx, pdf_processor *proc, float a, float b, float c, float d,
                    float e, float f) {
  zpe_run_tick(ctx);
  original(ctx)->op_cm(ctx, proc, a, b, c, d, e, f);
}

static void hook_m(fz_context *ctx, pdf_processor *proc, float x, float y) {
  zpe_run_tick(ctx);
  original(ctx)->op_m(ctx, proc, x, y);
}

static void hook_l(fz_context *ctx, pdf_processor *proc, float x, float y) {
  zpe_run_tick(ctx);
  original(ctx)->op_l(ctx, proc, x, y);
}

static void hook_c(fz_context *ctx, pdf_processor *proc, float x1, float y1, float x2, float y2,
                   float x3, float y3) {
  zpe_run_tick(ctx);
  original(ctx)->op_c(ctx, proc, x1, y1, x2, y2, x3, y3);
}

static void hook_re(fz_context *ctx, pdf_processor *proc, float x, float y, float w, float h) {
  zpe_run_tick(ctx);
  original(ctx)->op_re(ctx, proc, x, y, w, h);
}

static void hook_S(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_S(ctx, proc);
}

static void hook_f(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_f(ctx, proc);
}

static void hook_fstar(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_fstar(ctx, proc);
}

static void hook_B(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_B(ctx, proc);
}

static void hook_n(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_n(ctx, proc);
}

static void hook_BT(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  /* MuPDF's own BT may still flush an unclosed text object first. */
  original(ctx)->op_BT(ctx, proc);
  zpe_run *run = zpe_current_run(ctx);
  if (run->hooks.begin_text != NULL) run->hooks.begin_text(run);
}

static void hook_ET(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  original(ctx)->op_ET(ctx, proc);
}

static int has_one_byte_codes(const pdf_font_desc *font) {
  const pdf_cmap *encoding = font->encoding;
  if (encoding == NULL || encoding->codespace_len <= 0) return 0;
  for (int i = 0; i < encoding->codespace_len; i++) {
    if (encoding->codespace[i].n != 1) return 0;
  }
  return 1;
}

/* The run keeps each font it selects once. */
static void keep_font(fz_context *ctx, zpe_run *run, pdf_font_desc *font) {
  for (size_t i = 0; i < run->font_count; i++) {
    if (run->fonts[i] == font) return;
  }
  run->fonts =
      zpe_grow(ctx, run->fonts, &run->font_capacity, run->font_count + 1, sizeof *run->fonts);
  run->fonts[run->font_count++] = pdf_keep_font(ctx, font);
}

static void hook_Tf(fz_context *ctx, pdf_processor *proc, const char *name, pdf_font_desc *font,
                    float size) {
  zpe_run_tick(ctx);
  zpe_run *run = zpe_current_run(ctx);
  if (font != NULL && font != run->spacing.font) keep_font(ctx, run, font);
  if (run->hooks.select_font != NULL && font != NULL) run->hooks.select_font(ctx, run, name, font);
  original(ctx)->op_Tf(ctx, proc, name, font, size);
  run->spacing.size = size;
  run->spacing.one_byte = font != NULL && has_one_byte_codes(font);
  run->spacing.font = font;
}

static void hook_Tc(fz_context *ctx, pdf_processor *proc, float char_space) {
  zpe_run_tick(ctx);
  original(ctx)->op_Tc(ctx, proc, char_space);
  zpe_current_run(ctx)->spacing.char_space = char_space;
}

static void hook_Tw(fz_context *ctx, pdf_processor *proc, float word_space) {
  zpe_run_tick(ctx);
  original(ctx)->op_Tw(ctx, proc, word_space);
  zpe_current_run(ctx)->spacing.word_space = word_space;
}

static void before_show(fz_context *ctx, pdf_processor *proc) {
  zpe_run *run = zpe_current_run(ctx);
  if (run->hooks.before_show != NULL) run->hooks.before_show(ctx, proc, run);
}

/* MuPDF shows nothing without a font. */
static void show_string(fz_context *ctx, const char *str, size_t len) {
  zpe_run *run = zpe_current_run(ctx);
  if (run->hooks.show_string != NULL && run->spacing.font != NULL) {
    run->hooks.show_string(ctx, run, run->spacing.font, (const unsigned char *)str, len);
  }
}

static void hook_Tj(fz_context *ctx, pdf_processor *proc, char *str, size_t len) {
  zpe_run_tick(ctx);
  before_show(ctx, proc);
  show_string(ctx, str, len);
  original(ctx)->op_Tj(ctx, proc, str, len);
}

static void hook_TJ(fz_context *ctx, pdf_processor *proc, pdf_obj *array) {
  zpe_run_tick(ctx);
  before_show(ctx, proc);
  for (int i = 0; i < pdf_array_len(ctx, array); i++) {
    pdf_obj *item = pdf_array_get(ctx, array, i);
    if (pdf_is_string(ctx, item)) {
      show_string(ctx, pdf_to_str_buf(ctx, item), pdf_to_str_len(ctx, item));
    }
  }
  original(ctx)->op_TJ(ctx, proc, array);
}

static void hook_squote(fz_context *ctx, pdf_processor *proc, char *str, size_t len) {
  zpe_run_tick(ctx);
  before_show(ctx, proc);
  show_string(ctx, str, len);
  original(ctx)->op_squote(ctx, proc, str, len);
}

/* The operator sets the word and character spacing before it shows. */
static void hook_dquote(fz_context *ctx, pdf_processor *proc, float aw, float ac, char *str,
                        size_t len) {
  zpe_run_tick(ctx);
  zpe_run *run = zpe_current_run(ctx);
  run->spacing.word_space = aw;
  run->spacing.char_space = ac;
  before_show(ctx, proc);
  show_string(ctx, str, len);
  original(ctx)->op_dquote(ctx, proc, aw, ac, str, len);
}

static void hook_BMC(fz_context *ctx, pdf_processor *proc, const char *tag) {
  zpe_run_tick(ctx);
  zpe_run *run = zpe_current_run(ctx);
  if (run->hooks.begin_marked != NULL) run->hooks.begin_marked(ctx, proc, run, NULL);
  original(ctx)->op_BMC(ctx, proc, tag);
}

static void hook_BDC(fz_context *ctx, pdf_processor *proc, const char *tag, pdf_obj *raw,
                     pdf_obj *cooked) {
  zpe_run_tick(ctx);
  zpe_run *run = zpe_current_run(ctx);
  if (run->hooks.begin_marked != NULL) run->hooks.begin_marked(ctx, proc, run, cooked);
  original(ctx)->op_BDC(ctx, proc, tag, raw, cooked);
}

static void hook_EMC(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  zpe_run *run = zpe_current_run(ctx);
  if (run->hooks.end_marked != NULL) run->hooks.end_marked(ctx, proc, run);
  original(ctx)->op_EMC(ctx, proc);
}

static void hook_sh(fz_context *ctx, pdf_processor *proc, const char *name, fz_shade *shade) {
  zpe_run_tick(ctx);
  original(ctx)->op_sh(ctx, proc, name, shade);
}

static void hook_Do_image(fz_context *ctx, pdf_processor *proc, const char *name, fz_image *image) {
  zpe_run_tick(ctx);
  original(ctx)->op_Do_image(ctx, proc, name, image);
}

/* A form runs inside a save and a restore of the graphics state, with its
   own resources or, without them, the page's. */
static void hook_Do_form(fz_context *ctx, pdf_processor *proc, const char *name, pdf_obj *form,
                         pdf_obj *page_resources) {
  zpe_run_tick(ctx);
  zpe_run *run = zpe_current_run(ctx);
  pdf_obj *resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
  save_spacing(run);
  push_resources(run, resources != NULL ? resources : page_resources);
  fz_var(run);
  fz_try(ctx) { run->original.op_Do_form(ctx, proc, name, form, page_resources); }
  fz_always(ctx) {
    pop_resources(run);
    restore_spacing(run);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

static void hook_BI(fz_context *ctx, pdf_processor *proc, fz_image *image,
                    const char *colorspace_name) {
  zpe_run_tick(ctx);
  original(ctx)->op_BI(ctx, proc, image, colorspace_name);
}

pdf_processor *zpe_new_run_processor(fz_context *ctx, fz_device *dev, fz_matrix ctm,
                                     const char *usage, fz_default_colorspaces *default_cs) {
  zpe_run *run = zpe_current_run(ctx);
  if (run == NULL) fz_throw(ctx, FZ_ERROR_GENERIC, "no run in progress");
  pdf_processor *proc = pdf_new_run_processor(ctx, dev, ctm, usage, NULL, default_cs, &run->cookie);
  if (!run->has_original) {
    run->original = *proc;
    run->has_original = 1;
  }
  /* Each processor starts from the default text state. */
  memset(&run->spacing, 0, sizeof run->spacing);
  run->spacing_depth = 0;
  /* MuPDF leaves out the operators its device has no use for (the image ones
     for a device that draws no image, so the image is not even decoded);
     those stay left out. */
#define HOOK(op, hook) proc->op = proc->op != NULL ? hook : NULL
  HOOK(op_q, hook_q);
  HOOK(op_Q, hook_Q);
  HOOK(op_cm, hook_cm);
  HOOK(op_m, hook_m);
  HOOK(op_l, hook_l);
  HOOK(op_c, hook_c);
  HOOK(op_re, hook_re);
  HOOK(op_S, hook_S);
  HOOK(op_f, hook_f);
  HOOK(op_fstar, hook_fstar);
  HOOK(op_B, hook_B);
  HOOK(op_n, hook_n);
  HOOK(op_BT, hook_BT);
  HOOK(op_ET, hook_ET);
  HOOK(op_Tf, hook_Tf);
  HOOK(op_Tc, hook_Tc);
  HOOK(op_Tw, hook_Tw);
  HOOK(op_Tj, hook_Tj);
  HOOK(op_TJ, hook_TJ);
  HOOK(op_squote, hook_squote);
  HOOK(op_dquote, hook_dquote);
  HOOK(op_BMC, hook_BMC);
  HOOK(op_BDC, hook_BDC);
  HOOK(op_EMC, hook_EMC);
  HOOK(op_sh, hook_sh);
  HOOK(op_Do_image, hook_Do_image);
  HOOK(op_Do_form, hook_Do_form);
  HOOK(op_BI, hook_BI);
#undef HOOK
  return proc;
}

void zpe_run_contents(fz_context *ctx, zpe_document *document, pdf_page *page, fz_device *dev,
                      fz_matrix ctm, const char *usage, fz_default_colorspaces *default_cs) {
  pdf_processor *proc = NULL;
  zpe_run *run = zpe_current_run(ctx);
  pdf_obj *resources = pdf_page_resources(ctx, page);
  fz_var(proc);
  fz_var(run);
  push_resources(run, resources);
  fz_try(ctx) {
    proc = zpe_new_run_processor(ctx, dev, ctm, usage, default_cs);
    pdf_process_contents(ctx, proc, document->pdf, resources, pdf_page_contents(ctx, page),
                         &run->cookie);
    pdf_close_processor(ctx, proc);
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, proc);
    pop_resources(run);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}
