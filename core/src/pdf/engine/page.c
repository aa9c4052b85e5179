/* Pages and their geometry. */

#include <limits.h>

#include "internal.h"

zpe_status zpe_enter_page(zpe_engine *engine, zpe_document *document, int32_t page) {
  engine->document = document;
  int32_t count = 0;
  zpe_status status = zpe_page_count(engine, document, &count);
  if (status != ZPE_OK) return status;
  if (page < 0 || page >= count) return zpe_fail(engine, ZPE_ERR_ARGUMENT, "page out of range");
  return ZPE_OK;
}

/* The deepest page tree kept in a map; real ones are a few levels deep. */
#define MAP_DEPTH 32

/* The pages below `node` when each node of its tree says its type, counts
   the pages below it and is the parent its kids name, within MAP_DEPTH
   levels and `budget` nodes; -1 otherwise. */
static int counted_pages(fz_context *ctx, pdf_obj *node, int depth, int *budget) {
  if (depth > MAP_DEPTH || --*budget < 0) return -1;
  pdf_obj *type = pdf_dict_get(ctx, node, PDF_NAME(Type));
  if (pdf_name_eq(ctx, type, PDF_NAME(Page))) return 1;
  if (!pdf_name_eq(ctx, type, PDF_NAME(Pages))) return -1;
  pdf_obj *kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
  int total = 0;
  for (int i = 0; i < pdf_array_len(ctx, kids); i++) {
    pdf_obj *kid = pdf_array_get(ctx, kids, i);
    if (pdf_to_num(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Parent))) != pdf_to_num(ctx, node)) {
      return -1;
    }
    int below = counted_pages(ctx, kid, depth + 1, budget);
    if (below < 0 || below > INT_MAX - total) return -1;
    total += below;
  }
  return pdf_dict_get_int(ctx, node, PDF_NAME(Count)) == total ? total : -1;
}

int zpe_counted_pages(fz_context *ctx, pdf_document *pdf) {
  int count = pdf_count_pages(ctx, pdf);
  int budget = count < INT_MAX / 4 ? 4 * count + 64 : INT_MAX;
  pdf_obj *root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
  return count > 0 ? counted_pages(ctx, root, 0, &budget) : -1;
}

int zpe_pages_found(fz_context *ctx, pdf_document *pdf) {
  int pages = 0;
  fz_var(pages);
  fz_try(ctx) { pages = pdf_count_pages(ctx, pdf); }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
    pages = 0;
  }
  return pages;
}

/* MuPDF walks the page tree at each lookup of a page; its page map answers at
   once. The map numbers the pages in the order of the tree, where the walk
   skips whole branches by their /Count: both find the same page only in a
   tree whose counts are right, so the map is kept for such a tree alone. An
   opened document's tree is never changed. */
void zpe_load_page_map(fz_context *ctx, zpe_document *document) {
  pdf_document *pdf = document->pdf;
  fz_try(ctx) {
    int count = pdf_count_pages(ctx, pdf);
    if (count > 0 && zpe_counted_pages(ctx, pdf) == count) {
      pdf_load_page_tree(ctx, pdf);
      document->page_map = 1;
      if (pdf->map_page_count != count) fz_throw(ctx, FZ_ERROR_GENERIC, "page map");
      /* Whether a lookup through the map keeps the page object, as MuPDF 1.21's
         does without ever letting go of it. */
      pdf_obj *first = zpe_page_object(ctx, document, 0);
      int before = pdf_obj_refs(ctx, first);
      pdf_obj *again = pdf_lookup_page_obj(ctx, pdf, 0);
      document->lookup_keeps = pdf_obj_refs(ctx, first) > before;
      if (document->lookup_keeps) pdf_drop_obj(ctx, again);
    }
  }
  fz_catch(ctx) { zpe_drop_page_map(ctx, document); }
}

void zpe_drop_page_map(fz_context *ctx, zpe_document *document) {
  if (!document->page_map) return;
  pdf_drop_page_tree(ctx, document->pdf);
  document->page_map = 0;
}

pdf_obj *zpe_page_object(fz_context *ctx, zpe_document *document, int32_t page) {
  pdf_document *pdf = document->pdf;
  if (!document->page_map) return pdf_lookup_page_obj(ctx, pdf, page);
  if (page < 0 || page >= pdf->map_page_count) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "cannot find page %d in page tree", (int)page + 1);
  }
  /* The xref holds the object: the reference taken here is let go of at once. */
  pdf_obj *obj = pdf_load_object(ctx, pdf, pdf->fwd_page_map[page]);
  pdf_drop_obj(ctx, obj);
  return obj;
}

/* The page loader's lookup through the map may keep the page object once more
   than it lets go of (zpe_load_page_map); that reference is let go of here,
   whether the page loads or not. A page loaded already takes no reference. */
static pdf_page *load_mapped_page(fz_context *ctx, zpe_document *document, int32_t page) {
  pdf_obj *obj = pdf_keep_obj(ctx, zpe_page_object(ctx, document, page));
  int before = pdf_obj_refs(ctx, obj);
  pdf_page *loaded = NULL;
  fz_var(loaded);
  fz_try(ctx) { loaded = pdf_load_page(ctx, document->pdf, page); }
  fz_always(ctx) {
    int kept_by_page = loaded != NULL;
    if (document->lookup_keeps && pdf_obj_refs(ctx, obj) > before + kept_by_page) {
      pdf_drop_obj(ctx, obj);
    }
    pdf_drop_obj(ctx, obj);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return loaded;
}

pdf_page *zpe_load_page(fz_context *ctx, zpe_document *document, int32_t page) {
  if (page < 0 || page >= pdf_count_pages(ctx, document->pdf)) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "page %d out of range", (int)page);
  }
  if (document->page_map) return load_mapped_page(ctx, document, page);
  return pdf_load_page(ctx, document->pdf, page);
}

fz_rect zpe_page_bounds(fz_context *ctx, pdf_page *page, fz_matrix *user_to_device) {
  fz_rect box;
  pdf_page_transform(ctx, page, &box, user_to_device);
  return fz_transform_rect(box, *user_to_device);
}

fz_matrix zpe_device_to_displayed(fz_rect bounds) {
  /* x' = x - x0, y' = y1 - y */
  return fz_make_matrix(1, 0, 0, -1, -bounds.x0, bounds.y1);
}

fz_matrix zpe_user_to_displayed(fz_context *ctx, pdf_page *page, fz_rect *bounds) {
  fz_matrix user_to_device;
  *bounds = zpe_page_bounds(ctx, page, &user_to_device);
  return fz_concat(user_to_device, zpe_device_to_displayed(*bounds));
}
