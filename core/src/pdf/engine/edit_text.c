/* Text positioning during an edit.
 *
 * MuPDF 1.21's filter keeps a Td it has not written yet across the end of
 * its text object: after a text object whose glyphs were all dropped, the
 * next one is written where the Td of both lead, far from where it was, and
 * a skip over dropped glyphs at the end of a text object shifts the next
 * one. So every operator that moves the text line reaches the filter as the
 * absolute Tm it comes to, worked out here from the level's own text line
 * matrix and leading; each text object starts with an identity Tm, which
 * also clears what the filter still holds of the one before. */

#include "edit_levels.h"

static level_state *state_of(content_level *level) { return &level->states[level->depth]; }

static void set_line(fz_context *ctx, content_level *level, pdf_processor *proc, fz_matrix line) {
  level->text_line = line;
  level->original.op_Tm(ctx, proc, line.a, line.b, line.c, line.d, line.e, line.f);
}

static void move_line(fz_context *ctx, content_level *level, pdf_processor *proc, float tx,
                      float ty) {
  set_line(ctx, level, proc, fz_pre_translate(level->text_line, tx, ty));
}

static void text_BT(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  level->original.op_BT(ctx, proc);
  set_line(ctx, level, proc, fz_identity);
}

static void text_TL(fz_context *ctx, pdf_processor *proc, float leading) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  state_of(level)->leading = leading;
  level->original.op_TL(ctx, proc, leading);
}

static void text_Td(fz_context *ctx, pdf_processor *proc, float tx, float ty) {
  zpe_run_tick(ctx);
  move_line(ctx, level_of(ctx, proc), proc, tx, ty);
}

static void text_TD(fz_context *ctx, pdf_processor *proc, float tx, float ty) {
  text_TL(ctx, proc, -ty);
  text_Td(ctx, proc, tx, ty);
}

static void text_Tm(fz_context *ctx, pdf_processor *proc, float a, float b, float c, float d,
                    float e, float f) {
  zpe_run_tick(ctx);
  set_line(ctx, level_of(ctx, proc), proc, fz_make_matrix(a, b, c, d, e, f));
}

static void next_line(fz_context *ctx, content_level *level, pdf_processor *proc) {
  move_line(ctx, level, proc, 0, -state_of(level)->leading);
}

static void text_Tstar(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  next_line(ctx, level_of(ctx, proc), proc);
}

static void text_squote(fz_context *ctx, pdf_processor *proc, char *str, size_t len) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  next_line(ctx, level, proc);
  level->original.op_Tj(ctx, proc, str, len);
}

static void text_dquote(fz_context *ctx, pdf_processor *proc, float aw, float ac, char *str,
                        size_t len) {
  zpe_run_tick(ctx);
  content_level *level = level_of(ctx, proc);
  level->original.op_Tw(ctx, proc, aw);
  level->original.op_Tc(ctx, proc, ac);
  next_line(ctx, level, proc);
  level->original.op_Tj(ctx, proc, str, len);
}

void zpe_hook_text_position(content_level *level) {
  pdf_processor *proc = level->filter;
  const pdf_processor *own = &level->original;
  /* The replacements call these of the filter's own. */
  if (own->op_BT == NULL || own->op_Tm == NULL || own->op_TL == NULL || own->op_Tj == NULL ||
      own->op_Tw == NULL || own->op_Tc == NULL) {
    return;
  }
  proc->op_BT = text_BT;
  proc->op_TL = text_TL;
  proc->op_Td = text_Td;
  proc->op_TD = text_TD;
  proc->op_Tm = text_Tm;
  proc->op_Tstar = text_Tstar;
  proc->op_squote = text_squote;
  proc->op_dquote = text_dquote;
}
