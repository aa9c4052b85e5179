/* Page information: displayed size, rotation, the transform to the displayed
 * page, and the objects the content stream draws directly. */

#include <string.h>

#include "internal.h"

typedef struct counting_processor {
  pdf_processor super;
  zpe_object_counts counts;
} counting_processor;

static zpe_object_counts *counts_of(pdf_processor *proc) {
  return &((counting_processor *)proc)->counts;
}

static void count_text(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  counts_of(proc)->text++;
}

static void count_path(fz_context *ctx, pdf_processor *proc) {
  zpe_run_tick(ctx);
  counts_of(proc)->path++;
}

static void count_shading(fz_context *ctx, pdf_processor *proc, const char *name, fz_shade *shade) {
  (void)name;
  (void)shade;
  zpe_run_tick(ctx);
  counts_of(proc)->shading++;
}

static void count_image(fz_context *ctx, pdf_processor *proc, const char *name, fz_image *image) {
  (void)name;
  (void)image;
  zpe_run_tick(ctx);
  counts_of(proc)->image++;
}

static void count_inline_image(fz_context *ctx, pdf_processor *proc, fz_image *image,
                               const char *colorspace_name) {
  (void)image;
  (void)colorspace_name;
  zpe_run_tick(ctx);
  counts_of(proc)->image++;
}

static void count_form(fz_context *ctx, pdf_processor *proc, const char *name, pdf_obj *form,
                       pdf_obj *page_resources) {
  (void)name;
  (void)form;
  (void)page_resources;
  zpe_run_tick(ctx);
  counts_of(proc)->form++;
}

/* Operators left NULL are skipped by the interpreter; forms are counted, not
   entered. */
static counting_processor *new_counting_processor(fz_context *ctx) {
  counting_processor *proc = pdf_new_processor(ctx, sizeof *proc);
  proc->super.op_BT = count_text;
  proc->super.op_S = count_path;
  proc->super.op_s = count_path;
  proc->super.op_F = count_path;
  proc->super.op_f = count_path;
  proc->super.op_fstar = count_path;
  proc->super.op_B = count_path;
  proc->super.op_Bstar = count_path;
  proc->super.op_b = count_path;
  proc->super.op_bstar = count_path;
  proc->super.op_sh = count_shading;
  proc->super.op_Do_image = count_image;
  proc->super.op_BI = count_inline_image;
  proc->super.op_Do_form = count_form;
  return proc;
}

static uint32_t count_list(fz_context *ctx, pdf_annot *first,
                           pdf_annot *(*next)(fz_context *, pdf_annot *)) {
  uint32_t count = 0;
  for (pdf_annot *annot = first; annot != NULL; annot = next(ctx, annot)) count++;
  return count;
}

static int32_t normalised_rotation(fz_context *ctx, pdf_page *page) {
  int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page->obj, PDF_NAME(Rotate)));
  rotate %= 360;
  if (rotate < 0) rotate += 360;
  return (int32_t)(((rotate + 45) / 90) * 90 % 360);
}

static void fill_geometry(fz_context *ctx, pdf_page *page, zpe_page_info *info) {
  fz_rect bounds;
  fz_matrix m = zpe_user_to_displayed(ctx, page, &bounds);
  info->width = bounds.x1 - bounds.x0;
  info->height = bounds.y1 - bounds.y0;
  info->rotation = normalised_rotation(ctx, page);
  info->user_to_page[0] = m.a;
  info->user_to_page[1] = m.b;
  info->user_to_page[2] = m.c;
  info->user_to_page[3] = m.d;
  info->user_to_page[4] = m.e;
  info->user_to_page[5] = m.f;
}

/* Whether the content of `page` may draw an image directly: an XObject of its
   resources that is not a form, or the bytes "BI" (an inline image's start)
   anywhere in its content, or content that cannot be read through. Where it
   cannot, it draws none, which is known without interpreting the content:
   that costs as much as reading the page's text. */
static int may_draw_image(fz_context *ctx, pdf_document *pdf, pdf_page *page) {
  pdf_obj *xobjects = pdf_dict_get(ctx, pdf_page_resources(ctx, page), PDF_NAME(XObject));
  int count = pdf_dict_len(ctx, xobjects);
  for (int i = 0; i < count; i++) {
    pdf_obj *subtype = pdf_dict_get(ctx, pdf_dict_get_val(ctx, xobjects, i), PDF_NAME(Subtype));
    if (!pdf_name_eq(ctx, subtype, PDF_NAME(Form))) return 1;
  }
  fz_stream *stream = NULL;
  int found = 0;
  fz_var(stream);
  fz_var(found);
  fz_try(ctx) {
    stream = pdf_open_contents_stream(ctx, pdf, pdf_page_contents(ctx, page));
    unsigned char piece[4096];
    unsigned char before = 0; /* the last byte of the piece before */
    size_t length;
    while (!found && (length = fz_read(ctx, stream, piece, sizeof piece)) > 0) {
      zpe_run_tick(ctx);
      found = before == 'B' && piece[0] == 'I';
      for (size_t i = 0; !found && i + 1 < length; i++) {
        found = piece[i] == 'B' && piece[i + 1] == 'I';
      }
      before = piece[length - 1];
    }
    found = found || stream->error;
  }
  fz_always(ctx) { fz_drop_stream(ctx, stream); }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
    found = 1;
  }
  return found;
}

static zpe_object_counts counted_objects(fz_context *ctx, zpe_document *document, pdf_page *page,
                                         zpe_run *run) {
  counting_processor *proc = new_counting_processor(ctx);
  zpe_object_counts counts = {0};
  fz_var(counts);
  fz_try(ctx) {
    pdf_process_contents(ctx, &proc->super, document->pdf, pdf_page_resources(ctx, page),
                         pdf_page_contents(ctx, page), &run->cookie);
    pdf_close_processor(ctx, &proc->super);
    counts = proc->counts;
  }
  fz_always(ctx) { pdf_drop_processor(ctx, (pdf_processor *)proc); }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return counts;
}

static zpe_status describe(zpe_engine *engine, zpe_document *document, int32_t page,
                           int images_only, zpe_page_info *out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  memset(out, 0, sizeof *out);
  zpe_run run;
  zpe_run_begin(engine, &run);
  zpe_status status = zpe_enter_page(engine, document, page);
  if (status != ZPE_OK) return zpe_run_end(engine, status);
  fz_context *ctx = engine->ctx;
  pdf_page *loaded = NULL;
  zpe_page_info info;
  memset(&info, 0, sizeof info);
  fz_var(loaded);
  fz_var(status);
  fz_var(info);

  fz_try(ctx) {
    loaded = zpe_load_page(ctx, document, page);
    fill_geometry(ctx, loaded, &info);
    if (!images_only || may_draw_image(ctx, document->pdf, loaded)) {
      info.objects = counted_objects(ctx, document, loaded, &run);
    }
    if (images_only) info.objects = (zpe_object_counts){.image = info.objects.image};
    info.annotations = count_list(ctx, pdf_first_annot(ctx, loaded), pdf_next_annot);
    info.widgets = count_list(ctx, pdf_first_widget(ctx, loaded), pdf_next_widget);
    zpe_stop_if_timed_out(ctx);
  }
  fz_always(ctx) { fz_drop_page(ctx, (fz_page *)loaded); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_PAGE); }
  status = zpe_run_end(engine, status);
  if (status == ZPE_OK) *out = info;
  return status;
}

zpe_status zpe_describe_page(zpe_engine *engine, zpe_document *document, int32_t page,
                             zpe_page_info *out) {
  return describe(engine, document, page, 0, out);
}

zpe_status zpe_describe_page_images(zpe_engine *engine, zpe_document *document, int32_t page,
                                    zpe_page_info *out) {
  return describe(engine, document, page, 1, out);
}
