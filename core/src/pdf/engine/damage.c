/* What of a page could not be read whole while its characters were read.
 * Both checks read again what MuPDF already read, so they are made only in
 * a document MuPDF warned about: MuPDF reads a font and its character maps
 * once for the document, and warns of their damage then only, whichever
 * page it reads them for. A font's program is looked at once for the
 * document, each stream a page draws once too. */

#include "internal.h"

/* The descriptor of the font dictionary: its own, or its descendant's. */
static pdf_obj *font_descriptor(fz_context *ctx, pdf_obj *dict) {
  if (pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)), PDF_NAME(Type0))) {
    pdf_obj *descendants = pdf_dict_get(ctx, dict, PDF_NAME(DescendantFonts));
    dict = pdf_is_array(ctx, descendants) ? pdf_array_get(ctx, descendants, 0) : descendants;
  }
  return pdf_dict_get(ctx, dict, PDF_NAME(FontDescriptor));
}

static pdf_obj *font_program(fz_context *ctx, pdf_obj *descriptor) {
  static pdf_obj *const keys[] = {PDF_NAME(FontFile), PDF_NAME(FontFile2), PDF_NAME(FontFile3)};
  for (size_t k = 0; k < sizeof keys / sizeof keys[0]; k++) {
    pdf_obj *program = pdf_dict_get(ctx, descriptor, keys[k]);
    if (program != NULL) return program;
  }
  return NULL;
}

int zpe_font_program_readable(fz_context *ctx, zpe_document *document, pdf_font_desc *font,
                              pdf_obj *dict) {
  if (!document->warned || dict == NULL) return 1;
  int num = pdf_to_num(ctx, dict);
  int verdict = zpe_verdict(&document->fonts, num);
  if (verdict == ZPE_VERDICT_UNKNOWN) {
    pdf_obj *program = font_program(ctx, font_descriptor(ctx, dict));
    /* MuPDF draws a font whose program it cannot load with one of its own. */
    int readable = program == NULL || (font->is_embedded && zpe_stream_whole(ctx, program));
    verdict = readable ? ZPE_VERDICT_WHOLE : ZPE_VERDICT_BROKEN;
    zpe_keep_verdict(&document->fonts, num, verdict);
  }
  return verdict == ZPE_VERDICT_WHOLE;
}

int zpe_run_content_whole(fz_context *ctx, zpe_run *run, zpe_document *document) {
  if (run->page == NULL || !document->warned) return 1;
  return zpe_page_content_whole(ctx, document->pdf, run->page->obj, &document->streams);
}
