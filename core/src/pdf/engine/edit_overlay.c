/* The overlay of an edit: content of the host's own (masks, labels, restored
 * values) drawn over the page's rewritten content, with the standard fonts
 * and font files it names. */

#include <stdio.h>

#include "edit_levels.h"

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
void zpe_draw_overlay(fz_context *ctx, page_editor *ed, fz_rect bounds, fz_buffer *out,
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
    zpe_fresh_name(ed, ctx, xobjects, "ZpOverlay", name);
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
