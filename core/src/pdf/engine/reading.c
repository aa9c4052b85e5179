/* The reading of a document whose cross-reference data is faulty. MuPDF
 * rebuilds the table from the objects only when what the table gives cannot
 * be used at all; a table that leads to some of the objects only (a section
 * that names itself as the one before it, a loop, a section that frees the
 * catalogue or lost the encryption dictionary) gives a document whose pages
 * are there without their content, or without pages. Such a document is
 * read a second time with its table rebuilt, and the rebuilt reading is
 * kept when it finds what the first did not: more pages, the encryption the
 * first lost, pages whose content it reads whole where the first does not,
 * or fewer references to objects that are not there. */

#include "internal.h"

/* The pages whose content is compared: enough to tell noise from content. */
#define COMPARED_PAGES 8

typedef struct reading {
  int pages;
  int whole_pages; /* of the first COMPARED_PAGES, those whose content is whole */
  size_t dangling; /* references the catalogue reaches to objects not there */
} reading;

/* Whether an object number below the table's size is given by no section:
   neither in use nor free. */
static int has_unlisted_numbers(fz_context *ctx, pdf_document *pdf) {
  int count = pdf_xref_len(ctx, pdf);
  for (int num = 1; num < count; num++) {
    pdf_xref_entry *entry = pdf_get_xref_entry(ctx, pdf, num);
    if (entry == NULL || entry->type == 0) return 1;
  }
  return 0;
}

static int page_content_whole(fz_context *ctx, pdf_document *pdf, int number) {
  int whole = 0;
  fz_var(whole);
  fz_try(ctx) {
    pdf_obj *page = pdf_lookup_page_obj(ctx, pdf, number);
    whole = pdf_is_dict(ctx, page) && zpe_page_content_whole(ctx, pdf, page, NULL);
  }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
  }
  return whole;
}

static reading measured(fz_context *ctx, pdf_document *pdf) {
  reading measure = {zpe_pages_found(ctx, pdf), 0, 0};
  for (int i = 0; i < measure.pages && i < COMPARED_PAGES; i++) {
    measure.whole_pages += page_content_whole(ctx, pdf, i);
  }
  zpe_object_walk walk = {0};
  zpe_walk_objects(ctx, pdf, pdf_dict_get(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root)), &walk);
  measure.dangling = walk.dangling;
  return measure;
}

static int finds_more(reading rebuilt, reading first) {
  if (rebuilt.pages != first.pages) return rebuilt.pages > first.pages;
  if (rebuilt.whole_pages != first.whole_pages) return rebuilt.whole_pages > first.whole_pages;
  return rebuilt.dangling < first.dangling;
}

/* The rebuilt table finds the trailers' encryption dictionary again; MuPDF
   makes the document's decryption only when it reads a document, so it is
   made here, and the empty password tried, before the object streams are
   read through it. */
static void take_encryption(fz_context *ctx, pdf_document *pdf) {
  pdf_obj *trailer = pdf_trailer(ctx, pdf);
  pdf_obj *encrypt = pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt));
  if (pdf->crypt != NULL || !pdf_is_dict(ctx, encrypt)) return;
  pdf->crypt = pdf_new_crypt(ctx, encrypt, pdf_dict_get(ctx, trailer, PDF_NAME(ID)));
  (void)zpe_opens_without_password(ctx, pdf);
}

/* The table rebuilt from the objects; 0 when that fails. */
static int rebuilt(fz_context *ctx, pdf_document *pdf) {
  int done = 0;
  fz_var(done);
  fz_try(ctx) {
    pdf_repair_xref(ctx, pdf);
    take_encryption(ctx, pdf);
    pdf_repair_obj_stms(ctx, pdf);
    done = 1;
  }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
  }
  return done;
}

void zpe_choose_reading(fz_context *ctx, pdf_document **pdf, fz_buffer *buffer, int warned) {
  if (pdf_was_repaired(ctx, *pdf)) return;
  if (!warned && zpe_pages_found(ctx, *pdf) > 0 && !has_unlisted_numbers(ctx, *pdf)) return;
  pdf_document *other = NULL;
  fz_var(other);
  fz_try(ctx) {
    reading first = measured(ctx, *pdf);
    /* MuPDF may have rebuilt the table itself on the way, meeting an object
       that was not where the table said. */
    if (!pdf_was_repaired(ctx, *pdf)) {
      other = zpe_read_document(ctx, buffer);
      if (rebuilt(ctx, other)) {
        /* Without the password, the content of neither reading can be read. */
        int lost_encryption = (*pdf)->crypt == NULL && other->crypt != NULL;
        if (finds_more(measured(ctx, other), first) || lost_encryption) {
          pdf_drop_document(ctx, *pdf);
          *pdf = other;
          other = NULL;
        }
      }
    }
  }
  fz_always(ctx) { pdf_drop_document(ctx, other); }
  fz_catch(ctx) {
    if (zpe_caught_fatal(ctx)) fz_rethrow(ctx);
  }
}
