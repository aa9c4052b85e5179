/* Whether a page's content is in the file whole. What a page shows must not
 * lack what the user cannot see is missing: every object the page's content
 * streams and resources reach must be there, and every stream among them
 * but images and font programs must decode to its end. An image's pixels
 * hold no text, and decoding them all would cost much; a font program's
 * glyphs are not needed to read the text, which is placed by the font's
 * widths and read by its character maps. */

#include <stdlib.h>

#include "internal.h"

int zpe_stream_whole(fz_context *ctx, pdf_obj *ref) {
  zpe_engine *engine = fz_user_context(ctx);
  fz_stream *stream = NULL;
  int whole = 1;
  fz_var(stream);
  fz_var(whole);
  /* MuPDF tells a repeated warning only once: what came before is told now. */
  fz_flush_warnings(ctx);
  unsigned warnings = engine->warnings;
  fz_try(ctx) {
    stream = pdf_open_stream(ctx, ref);
    unsigned char piece[4096];
    while (fz_read(ctx, stream, piece, sizeof piece) > 0) zpe_run_tick(ctx);
    whole = !stream->error;
  }
  fz_always(ctx) { fz_drop_stream(ctx, stream); }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
    whole = 0;
  }
  return whole && engine->warnings == warnings;
}

int zpe_is_font_program(fz_context *ctx, pdf_obj *stream) {
  /* The keys the standard requires of FontFile (Length1 to Length3),
     FontFile2 (Length1) and FontFile3 (Subtype) streams. */
  if (pdf_dict_get(ctx, stream, PDF_NAME(Length1)) != NULL) return 1;
  pdf_obj *subtype = pdf_dict_get(ctx, stream, PDF_NAME(Subtype));
  return pdf_name_eq(ctx, subtype, PDF_NAME(Type1C)) ||
         pdf_name_eq(ctx, subtype, PDF_NAME(CIDFontType0C)) ||
         pdf_name_eq(ctx, subtype, PDF_NAME(OpenType));
}

int zpe_verdict(const zpe_verdicts *verdicts, int num) {
  if (verdicts == NULL || num <= 0 || (size_t)num >= verdicts->count) return ZPE_VERDICT_UNKNOWN;
  return verdicts->by_number[num];
}

void zpe_keep_verdict(zpe_verdicts *verdicts, int num, int verdict) {
  if (verdicts == NULL || num <= 0) return;
  if ((size_t)num >= verdicts->count) {
    size_t count = (size_t)num + 64;
    unsigned char *grown = realloc(verdicts->by_number, count);
    /* Without room the answer is found again next time. */
    if (grown == NULL) return;
    for (size_t i = verdicts->count; i < count; i++) grown[i] = ZPE_VERDICT_UNKNOWN;
    verdicts->by_number = grown;
    verdicts->count = count;
  }
  verdicts->by_number[num] = (unsigned char)verdict;
}

typedef struct content_check {
  zpe_verdicts *verdicts;
  int broken;
} content_check;

static void check_stream(fz_context *ctx, pdf_obj *ref, pdf_obj *obj, void *data) {
  content_check *check = data;
  if (!pdf_is_stream(ctx, ref) || zpe_is_font_program(ctx, obj)) return;
  if (pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Image))) return;
  int num = pdf_to_num(ctx, ref);
  int verdict = zpe_verdict(check->verdicts, num);
  if (verdict == ZPE_VERDICT_UNKNOWN) {
    verdict = zpe_stream_whole(ctx, ref) ? ZPE_VERDICT_WHOLE : ZPE_VERDICT_BROKEN;
    zpe_keep_verdict(check->verdicts, num, verdict);
  }
  if (verdict == ZPE_VERDICT_BROKEN) check->broken++;
}

int zpe_page_content_whole(fz_context *ctx, pdf_document *pdf, pdf_obj *page,
                           zpe_verdicts *verdicts) {
  pdf_obj *reached = pdf_new_array(ctx, pdf, 2);
  content_check check = {verdicts, 0};
  size_t dangling = 0;
  fz_try(ctx) {
    pdf_obj *contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    pdf_obj *resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    if (contents != NULL) pdf_array_push(ctx, reached, contents);
    if (resources != NULL) pdf_array_push(ctx, reached, resources);
    zpe_object_walk walk = {.visit = check_stream, .data = &check};
    zpe_walk_objects(ctx, pdf, reached, &walk);
    dangling = walk.dangling;
  }
  fz_always(ctx) { pdf_drop_obj(ctx, reached); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return check.broken == 0 && dangling == 0;
}

zpe_status zpe_page_whole(zpe_engine *engine, zpe_document *document, int32_t page,
                          int32_t *whole) {
  if (engine == NULL || document == NULL || whole == NULL) return ZPE_ERR_ARGUMENT;
  *whole = 0;
  zpe_begin(engine);
  zpe_status status = zpe_enter_page(engine, document, page);
  if (status != ZPE_OK) return zpe_end(engine, status);
  fz_context *ctx = engine->ctx;
  pdf_page *loaded = NULL;
  int content_whole = 0;
  fz_var(loaded);
  fz_var(status);
  fz_var(content_whole);
  fz_try(ctx) {
    loaded = zpe_load_page(ctx, document, page);
    /* MuPDF loads a blank page where the tree names an object that is not there. */
    if (!pdf_is_dict(ctx, loaded->obj)) fz_throw(ctx, FZ_ERROR_GENERIC, "page object missing");
    content_whole = zpe_page_content_whole(ctx, document->pdf, loaded->obj, &document->streams);
  }
  fz_always(ctx) { fz_drop_page(ctx, (fz_page *)loaded); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_PAGE); }
  status = zpe_end(engine, status);
  if (status == ZPE_OK) *whole = content_whole;
  return status;
}
