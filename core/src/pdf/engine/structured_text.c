/* The page's characters as MuPDF's own structured-text extraction reads
 * them: its blocks, its lines and the word spaces it makes, none of the
 * page reader's (chars.c and layout/). The check before an export reads
 * every page so a second time, to see what the first reading missed. */

#include <stdlib.h>

#include "internal.h"

/* A caller holds only the address of `list`. zpe_text_list_free casts it back to this type to
   reach `chars`, so the list and its characters are released together. */
typedef struct text_list_storage {
  zpe_text_list list; /* first, so the list's address is the storage's */
  zpe_text_char *chars;
} text_list_storage;

/* Accepts null, which is what take_list passes when a pass failed before finish_stext stored
   anything. */
static void free_text_storage(text_list_storage *storage) {
  if (storage == NULL) return;
  free(storage->chars);
  free(storage);
}

/* What one pass carries between its callbacks through `data`. start_stext fills in the page, the
   matrix and the size; finish_stext builds `storage` from them; take_list then drops the page and
   either hands the storage over or frees it. Both pointers start null, so a pass that stops early
   can be cleaned up the same way. */
typedef struct stext_pass {
  fz_stext_page *page;
  fz_matrix to_displayed;
  float page_size[2];
  text_list_storage *storage;
} stext_pass;

static fz_device *start_stext(fz_context *ctx, zpe_run *run, fz_rect bounds,
                              fz_matrix user_to_device, void *data) {
  (void)run;
  (void)user_to_device;
  stext_pass *pass = data;
  pass->to_displayed = zpe_device_to_displayed(bounds);
  pass->page_size[0] = bounds.x1 - bounds.x0;
  pass->page_size[1] = bounds.y1 - bounds.y0;
  /* Kept in the pass before the device is made: if making the device throws, take_list still finds
     the page and drops it. */
  pass->page = fz_new_stext_page(ctx, bounds);
  /* Ligatures come as their letters and white space as MuPDF makes it. */
  const fz_stext_options options = {0};
  return fz_new_stext_device(ctx, pass->page, &options);
}

/* Walks the blocks and lines exactly as finish_stext does, with the same filter on text blocks.
   finish_stext sizes its array by this count and then writes without a bounds check, so the two
   walks must change together. */
static size_t char_count(const fz_stext_page *page) {
  size_t count = 0;
  for (const fz_stext_block *block = page->first_block; block != NULL; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line *line = block->u.t.first_line; line != NULL; line = line->next) {
      for (const fz_stext_char *c = line->first_char; c != NULL; c = c->next) count++;
    }
  }
  return count;
}

static zpe_text_char text_char(const fz_stext_char *c, fz_matrix to_displayed, uint32_t flags) {
  /* The quad is reduced to the upright rectangle around it, so a slanted character gets a box
     larger than its glyph. */
  const fz_rect box = fz_transform_rect(fz_rect_from_quad(c->quad), to_displayed);
  const fz_point origin = fz_transform_point(c->origin, to_displayed);
  zpe_text_char out;
  /* A negative code point becomes U+FFFD, the replacement character. */
  out.code_point = c->c < 0 ? 0xFFFDu : (uint32_t)c->c;
  /* Keeps the character as it was read. Composing accents later changes only `code_point`: an "e"
     under an acute accent ends with "é" there and "e" here. */
  out.glyph_code_point = out.code_point;
  out.flags = flags;
  out.box[0] = box.x0;
  out.box[1] = box.y0;
  out.box[2] = box.x1;
  out.box[3] = box.y1;
  out.origin[0] = origin.x;
  out.origin[1] = origin.y;
  out.font_size = c->size;
  return out;
}

/* Turns the finished stext page into a flat array in reading order, then composes its accents and
   stores the result in the pass. */
static void finish_stext(fz_context *ctx, zpe_run *run, fz_device *dev, void *data) {
  (void)run;
  (void)dev;
  stext_pass *pass = data;
  const size_t count = char_count(pass->page);
  text_list_storage *storage = calloc(1, sizeof *storage);
  /* An empty page allocates nothing and keeps a null array; malloc(0) may return null, which must
     not be taken for a failure. */
  zpe_text_char *chars = count > 0 ? malloc(count * sizeof *chars) : NULL;
  if (storage == NULL || (count > 0 && chars == NULL)) {
    /* fz_throw does not return, so whichever allocation succeeded is freed first. `pass->storage`
       is still null here, so take_list will not free it again. */
    free(storage);
    free(chars);
    fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  }
  size_t k = 0;
  for (const fz_stext_block *block = pass->page->first_block; block != NULL; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    /* The flags wait for the next character written. With lines "ab" and "c" in a block, "a" gets
       both flags, "b" none and "c" only ZPE_TEXT_LINE. */
    uint32_t flags = ZPE_TEXT_BLOCK | ZPE_TEXT_LINE;
    for (const fz_stext_line *line = block->u.t.first_line; line != NULL; line = line->next) {
      for (const fz_stext_char *c = line->first_char; c != NULL; c = c->next) {
        chars[k++] = text_char(c, pass->to_displayed, flags);
        flags = 0;
      }
      /* Added rather than assigned: if the block's first line is empty, the block flag is still
         pending and goes to the first character of the next line. */
      flags |= ZPE_TEXT_LINE;
    }
  }
  /* Works in place and may swap neighbours, but never changes the number of characters, so `count`
     still holds afterwards. */
  zpe_compose_text_accents(chars, count);
  storage->chars = chars;
  storage->list.count = count;
  storage->list.chars = chars;
  storage->list.page_size[0] = pass->page_size[0];
  storage->list.page_size[1] = pass->page_size[1];
  pass->storage = storage;
}

/* The list `text` read, once the pass that read it ended with `status`. */
static zpe_status take_list(zpe_engine *engine, stext_pass *text, zpe_status status,
                            zpe_text_list **out) {
  /* Dropped whatever the status, since the list holds its own copy of the characters. The page is
     null when the pass ended before start_stext made it. */
  fz_drop_stext_page(engine->ctx, text->page);
  if (status == ZPE_OK) {
    *out = &text->storage->list;
  } else {
    /* On failure `*out` keeps the null that both callers wrote before the pass. */
    free_text_storage(text->storage);
  }
  return status;
}

zpe_status zpe_page_structured_text(zpe_engine *engine, zpe_document *document, int32_t page,
                                    zpe_text_list **out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  stext_pass text = {NULL, fz_identity, {0, 0}, NULL};
  const zpe_page_pass pass = {start_stext, NULL, finish_stext, &text};
  return take_list(engine, &text, zpe_pass_page(engine, document, page, &pass), out);
}

/* Hands the structured-text pass to zpe_page_text_sharing along with the request for the first
   reading. One status covers both: unless it is ZPE_OK, the structured list is freed and
   `*structured` stays null. */
zpe_status zpe_page_text_and_structured_text(zpe_engine *engine, zpe_document *document,
                                             int32_t page, zpe_bytes **text, uint32_t *damage,
                                             zpe_text_list **structured) {
  if (engine == NULL || document == NULL || text == NULL || structured == NULL) {
    return ZPE_ERR_ARGUMENT;
  }
  *structured = NULL;
  stext_pass again = {NULL, fz_identity, {0, 0}, NULL};
  const zpe_page_pass pass = {start_stext, NULL, finish_stext, &again};
  const zpe_status status = zpe_page_text_sharing(engine, document, page, text, damage, &pass);
  return take_list(engine, &again, status, structured);
}

/* `list` must come from one of the two functions above, because the cast relies on the storage
   around it. Null does nothing. */
void zpe_text_list_free(zpe_engine *engine, zpe_text_list *list) {
  (void)engine;
  free_text_storage((text_list_storage *)list);
}
