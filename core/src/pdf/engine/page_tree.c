/* Pages their tree does not give. A tree whose root is a page, whose nodes
 * lost their /Kids or /Count, or whose page names itself as its parent gives
 * none of its pages, though their dictionaries are in the file. Such a
 * document, when its catalogue is there, is given a tree of its own, made of
 * every page dictionary its objects hold in the order of their numbers, when
 * that gives more pages that load than its own tree. */

#include <stdlib.h>

#include "internal.h"

/* The deepest chain of parents followed for what a page inherits. */
#define INHERITED_DEPTH 32

/* Loads the page and what a reader of it first looks up through its parents.
   MuPDF loads a blank page where the tree names an object that is not there. */
static void load_page(fz_context *ctx, pdf_document *pdf, int number) {
  pdf_page *page = pdf_load_page(ctx, pdf, number);
  fz_try(ctx) {
    if (!pdf_is_dict(ctx, page->obj)) fz_throw(ctx, FZ_ERROR_GENERIC, "page object missing");
    fz_matrix user_to_device;
    (void)zpe_page_bounds(ctx, page, &user_to_device);
  }
  fz_always(ctx) { fz_drop_page(ctx, (fz_page *)page); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

/* The pages of the tree that load, of the first `count`. */
static int loading_pages(fz_context *ctx, pdf_document *pdf, int count) {
  int loading = 0;
  fz_var(loading);
  for (int i = 0; i < count; i++) {
    zpe_run_tick(ctx);
    fz_try(ctx) {
      load_page(ctx, pdf, i);
      loading++;
    }
    fz_catch(ctx) {
      if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
    }
  }
  return loading;
}

/* A reference to each object of type /Page, in the order of their numbers. */
static pdf_obj *page_dictionaries(fz_context *ctx, pdf_document *pdf) {
  pdf_obj *pages = pdf_new_array(ctx, pdf, 8);
  fz_try(ctx) {
    int count = pdf_xref_len(ctx, pdf);
    for (int num = 1; num < count; num++) {
      zpe_run_tick(ctx);
      pdf_xref_entry *entry = pdf_get_xref_entry(ctx, pdf, num);
      if (entry == NULL || (entry->type != 'n' && entry->type != 'o')) continue;
      pdf_obj *ref = pdf_new_indirect(ctx, pdf, num, entry->type == 'n' ? entry->gen : 0);
      pdf_obj *type = pdf_dict_get(ctx, pdf_resolve_indirect(ctx, ref), PDF_NAME(Type));
      if (pdf_name_eq(ctx, type, PDF_NAME(Page))) {
        pdf_array_push_drop(ctx, pages, ref);
      } else {
        pdf_drop_obj(ctx, ref);
      }
    }
  }
  fz_catch(ctx) {
    pdf_drop_obj(ctx, pages);
    fz_rethrow(ctx);
  }
  return pages;
}

/* Writes into the page what it inherits through its parents, which it is
   about to leave; a chain that loops ends where it does. */
static void keep_inherited(fz_context *ctx, pdf_obj *page) {
  static pdf_obj *const keys[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox),
                                  PDF_NAME(Rotate)};
  for (size_t k = 0; k < sizeof keys / sizeof keys[0]; k++) {
    if (pdf_dict_get(ctx, page, keys[k]) != NULL) continue;
    pdf_obj *node = pdf_dict_get(ctx, page, PDF_NAME(Parent));
    for (int depth = 0; depth < INHERITED_DEPTH && pdf_is_dict(ctx, node); depth++) {
      if (pdf_to_num(ctx, node) == pdf_to_num(ctx, page)) break;
      pdf_obj *value = pdf_dict_get(ctx, node, keys[k]);
      if (value != NULL) {
        pdf_dict_put(ctx, page, keys[k], value);
        break;
      }
      node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
    }
  }
}

static pdf_obj *catalogue(fz_context *ctx, pdf_document *pdf) {
  return pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root));
}

/* Makes `pages` the document's page tree, under its catalogue. */
static void plant_tree(fz_context *ctx, pdf_document *pdf, pdf_obj *pages) {
  int count = pdf_array_len(ctx, pages);
  for (int i = 0; i < count; i++) keep_inherited(ctx, pdf_array_get(ctx, pages, i));
  pdf_obj *root = pdf_add_new_dict(ctx, pdf, 3);
  fz_try(ctx) {
    pdf_dict_put(ctx, root, PDF_NAME(Type), PDF_NAME(Pages));
    pdf_dict_put(ctx, root, PDF_NAME(Kids), pages);
    pdf_dict_put_int(ctx, root, PDF_NAME(Count), count);
    for (int i = 0; i < count; i++) {
      pdf_dict_put(ctx, pdf_array_get(ctx, pages, i), PDF_NAME(Parent), root);
    }
    pdf_dict_put(ctx, catalogue(ctx, pdf), PDF_NAME(Pages), root);
  }
  fz_always(ctx) { pdf_drop_obj(ctx, root); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

void zpe_mend_page_tree(fz_context *ctx, pdf_document *pdf) {
  pdf_obj *pages = NULL;
  fz_var(pages);
  fz_try(ctx) {
    int count = zpe_pages_found(ctx, pdf);
    /* A page needs an object: a count past them is not believed. */
    if (count > pdf_xref_len(ctx, pdf)) count = pdf_xref_len(ctx, pdf);
    /* Without its catalogue a file has lost what makes it one document (a
       copy cut before its end): it is read as other readers read it, not
       made again of the pages it still holds. */
    if (pdf_is_dict(ctx, catalogue(ctx, pdf)) &&
        (count == 0 || zpe_counted_pages(ctx, pdf) != count)) {
      int loading = count > 0 ? loading_pages(ctx, pdf, count) : 0;
      if (loading < count || count == 0) {
        pages = page_dictionaries(ctx, pdf);
        if (pdf_array_len(ctx, pages) > loading) plant_tree(ctx, pdf, pages);
      }
    }
  }
  fz_always(ctx) { pdf_drop_obj(ctx, pages); }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
  }
}

/* The place, among the page dictionaries in the order of their numbers, of
   the first one the tree does not give; -1 when it gives them all. */
static int first_lost_page(fz_context *ctx, zpe_document *document) {
  pdf_document *pdf = document->pdf;
  int count = pdf_count_pages(ctx, pdf);
  int lost = -1;
  unsigned char *in_tree = calloc((size_t)pdf_xref_len(ctx, pdf) + 1, 1);
  if (in_tree == NULL) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  pdf_obj *pages = NULL;
  fz_var(pages);
  fz_var(lost);
  fz_try(ctx) {
    for (int i = 0; i < count; i++) {
      zpe_run_tick(ctx);
      int num = document->page_map ? pdf->fwd_page_map[i]
                                   : pdf_to_num(ctx, pdf_lookup_page_obj(ctx, pdf, i));
      if (num > 0 && num < pdf_xref_len(ctx, pdf)) in_tree[num] = 1;
    }
    pages = page_dictionaries(ctx, pdf);
    for (int i = 0; i < pdf_array_len(ctx, pages) && lost < 0; i++) {
      if (!in_tree[pdf_to_num(ctx, pdf_array_get(ctx, pages, i))]) lost = i;
    }
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, pages);
    free(in_tree);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
  return lost;
}

zpe_status zpe_lost_page(zpe_engine *engine, zpe_document *document, int32_t *page) {
  if (engine == NULL || document == NULL || page == NULL) return ZPE_ERR_ARGUMENT;
  *page = -1;
  zpe_begin(engine);
  engine->document = document;
  fz_context *ctx = engine->ctx;
  zpe_status status = ZPE_OK;
  int lost = -1;
  fz_var(status);
  fz_var(lost);
  fz_try(ctx) { lost = first_lost_page(ctx, document); }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_FORMAT); }
  status = zpe_end(engine, status);
  if (status == ZPE_OK) *page = lost;
  return status;
}
