/* New documents, and the copy of a document's pages into one: each page
 * dictionary is built from the few entries that say how to draw the page,
 * so nothing else of the source (outlines, information dictionary,
 * metadata, attached files, forms, scripts, thumbnails, actions) reaches
 * the copy; only the states of the optional content its pages draw do. */

#include <stdlib.h>

#include "internal.h"

zpe_status zpe_new_document(zpe_engine *engine, zpe_document **out) {
  if (engine == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  zpe_begin(engine);
  zpe_document *document = calloc(1, sizeof *document);
  if (document == NULL) return zpe_end(engine, zpe_fail(engine, ZPE_ERR_MEMORY, "out of memory"));
  fz_context *ctx = engine->ctx;
  pdf_document *pdf = NULL;
  zpe_status status = ZPE_OK;
  fz_var(pdf);
  fz_var(status);
  fz_try(ctx) { pdf = pdf_create_document(ctx); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_INTERNAL); }
  status = zpe_end(engine, status);
  if (status != ZPE_OK) {
    pdf_drop_document(ctx, pdf);
    free(document);
    return status;
  }
  document->pdf = pdf;
  *out = document;
  return ZPE_OK;
}

/* The media box as the engine reads the page: a missing or empty one is US
   Letter. Written out, so that every reader of the copy sees the same. */
static pdf_obj *media_box(fz_context *ctx, pdf_document *to, pdf_obj *page) {
  fz_rect box = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
  if (fz_is_empty_rect(box)) box = fz_make_rect(0, 0, 612, 792);
  return pdf_new_rect(ctx, to, box);
}

static void put_grafted(fz_context *ctx, pdf_graft_map *map, pdf_obj *dict, pdf_obj *key,
                        pdf_obj *value) {
  if (value == NULL || pdf_is_null(ctx, value)) return;
  pdf_dict_put_drop(ctx, dict, key, pdf_graft_mapped_object(ctx, map, value));
}

/* What pdf_insert_page does to append a page to a tree of one level, without
   its walk to the last page, which grows with the pages appended. */
static void append_page(fz_context *ctx, pdf_document *to, pdf_obj *page_ref) {
  pdf_obj *parent = pdf_dict_getp(ctx, pdf_trailer(ctx, to), "Root/Pages");
  pdf_array_push(ctx, pdf_dict_get(ctx, parent, PDF_NAME(Kids)), page_ref);
  pdf_dict_put(ctx, page_ref, PDF_NAME(Parent), parent);
  for (; parent != NULL; parent = pdf_dict_get(ctx, parent, PDF_NAME(Parent))) {
    pdf_dict_put_int(ctx, parent, PDF_NAME(Count),
                     pdf_dict_get_int(ctx, parent, PDF_NAME(Count)) + 1);
  }
}

/* `flat`: the copy's tree holds only the pages appended here, on one level. */
static void copy_page(fz_context *ctx, pdf_graft_map *map, pdf_document *to, pdf_obj *page,
                      int flat) {
  pdf_obj *copy = pdf_new_dict(ctx, to, 8);
  pdf_obj *ref = NULL;
  fz_var(ref);
  fz_try(ctx) {
    pdf_dict_put(ctx, copy, PDF_NAME(Type), PDF_NAME(Page));
    pdf_dict_put_drop(ctx, copy, PDF_NAME(MediaBox), media_box(ctx, to, page));
    pdf_obj *crop = pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox));
    if (pdf_is_array(ctx, crop)) put_grafted(ctx, map, copy, PDF_NAME(CropBox), crop);
    pdf_obj *rotate = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate));
    if (pdf_is_number(ctx, rotate))
      pdf_dict_put_int(ctx, copy, PDF_NAME(Rotate), pdf_to_int(ctx, rotate));
    pdf_obj *unit = pdf_dict_get(ctx, page, PDF_NAME(UserUnit));
    if (pdf_is_number(ctx, unit))
      pdf_dict_put_real(ctx, copy, PDF_NAME(UserUnit), pdf_to_real(ctx, unit));
    put_grafted(ctx, map, copy, PDF_NAME(Resources),
                pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources)));
    put_grafted(ctx, map, copy, PDF_NAME(Contents), pdf_dict_get(ctx, page, PDF_NAME(Contents)));
    ref = pdf_add_object(ctx, to, copy);
    if (flat) {
      append_page(ctx, to, ref);
    } else {
      pdf_insert_page(ctx, to, -1, ref);
    }
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, ref);
    pdf_drop_obj(ctx, copy);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

/* Metadata streams and piece information hang off the objects a page draws
   (images and forms) as well as off pages. */
static void drop_object_metadata(fz_context *ctx, pdf_document *pdf) {
  int count = pdf_xref_len(ctx, pdf);
  for (int i = 1; i < count; i++) {
    pdf_obj *ref = pdf_new_indirect(ctx, pdf, i, 0);
    fz_try(ctx) {
      pdf_obj *obj = pdf_resolve_indirect(ctx, ref);
      if (pdf_is_dict(ctx, obj)) {
        pdf_dict_del(ctx, obj, PDF_NAME(Metadata));
        pdf_dict_dels(ctx, obj, "PieceInfo");
      }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, ref); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  }
}

static void copy_pages(fz_context *ctx, zpe_document *from, pdf_document *to, int count) {
  pdf_graft_map *map = pdf_new_graft_map(ctx, to);
  fz_try(ctx) {
    pdf_obj *kids = pdf_dict_getp(ctx, pdf_trailer(ctx, to), "Root/Pages/Kids");
    int flat =
        pdf_count_pages(ctx, to) == 0 && pdf_is_array(ctx, kids) && pdf_array_len(ctx, kids) == 0;
    for (int i = 0; i < count; i++) {
      zpe_run_tick(ctx);
      copy_page(ctx, map, to, zpe_page_object(ctx, from, i), flat);
    }
    zpe_copy_optional_content(ctx, map, from->pdf, to);
    drop_object_metadata(ctx, to);
  }
  fz_always(ctx) { pdf_drop_graft_map(ctx, map); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

zpe_status zpe_copy_pages(zpe_engine *engine, zpe_document *from, zpe_document *to, int32_t count) {
  if (engine == NULL || from == NULL || to == NULL || from == to) return ZPE_ERR_ARGUMENT;
  zpe_run run;
  zpe_run_begin(engine, &run);
  int32_t pages = 0;
  zpe_status status = zpe_page_count(engine, from, &pages);
  if (status == ZPE_OK && (count <= 0 || count > pages)) {
    status = zpe_fail(engine, ZPE_ERR_ARGUMENT, "no such pages to copy");
  }
  if (status != ZPE_OK) return zpe_run_end(engine, status);
  fz_context *ctx = engine->ctx;
  fz_var(status);
  fz_try(ctx) {
    /* The pages added would be missing from a map of the tree. */
    zpe_drop_page_map(ctx, to);
    copy_pages(ctx, from, to->pdf, count);
    zpe_stop_if_timed_out(ctx);
  }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_INTERNAL); }
  return zpe_run_end(engine, status);
}
