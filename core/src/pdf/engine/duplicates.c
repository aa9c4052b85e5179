/* The merge of equal objects before a save. MuPDF's writer merges them
 * itself at garbage level 3, but compares every object with every one before
 * it, which grows with the square of the document. This merge gives each
 * object a hash that equal objects share and compares, with MuPDF's own
 * comparison, only the objects of one bucket: it merges the very objects
 * MuPDF merges, each into the same kept number, after doing what the writer
 * does before its merge (marking what the trailer reaches, writing stream
 * lengths in place, dropping references to nothing). Saved at level 2 then,
 * the document is written byte for byte as level 3 writes it. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

typedef struct merge_state {
  pdf_document *doc;
  unsigned char *used; /* reached from the trailer, as the writer marks */
  size_t used_capacity;
  int *kept_as; /* the kept number of a merged object, else 0 */
  uint64_t *hashes;
  int *next; /* the next object of the same bucket, in ascending order */
  int *heads, *tails;
  size_t bucket_mask;
} merge_state;

static void need_marks(fz_context *ctx, merge_state *state, size_t count) {
  size_t before = state->used_capacity;
  state->used = zpe_grow(ctx, state->used, &state->used_capacity, count, 1);
  memset(state->used + before, 0, state->used_capacity - before);
}

/* The writer's markref: marks the object a reference names, writes an
   indirect stream length in place, and tells a reference to nothing. */
static pdf_obj *mark_reference(fz_context *ctx, merge_state *state, pdf_obj *ref, int *dangling) {
  int num = pdf_to_num(ctx, ref);
  int count = pdf_xref_len(ctx, state->doc);
  *dangling = 0;
  if (num <= 0 || num >= count) {
    *dangling = 1;
    return NULL;
  }
  need_marks(ctx, state, (size_t)count);
  if (state->used[num]) return NULL;
  state->used[num] = 1;
  fz_try(ctx) {
    if (pdf_obj_num_is_stream(ctx, state->doc, num)) {
      pdf_obj *length = pdf_dict_get(ctx, ref, PDF_NAME(Length));
      if (pdf_is_indirect(ctx, length)) {
        int length_num = pdf_to_num(ctx, length);
        need_marks(ctx, state, (size_t)length_num + 1);
        state->used[length_num] = 0;
        pdf_dict_put(ctx, ref, PDF_NAME(Length), pdf_resolve_indirect(ctx, length));
      }
    }
  }
  fz_catch(ctx) { /* left as it is, as the writer leaves it */
  }
  pdf_obj *obj = pdf_resolve_indirect(ctx, ref);
  if (obj == NULL || pdf_is_null(ctx, obj)) {
    *dangling = 1;
    state->used[num] = 0;
  }
  return obj;
}

/* The writer's markobj, in its order: a reference to nothing becomes null. */
static int mark(fz_context *ctx, merge_state *state, pdf_obj *obj) {
  while (pdf_is_indirect(ctx, obj)) {
    int dangling = 0;
    obj = mark_reference(ctx, state, obj, &dangling);
    if (dangling) return 1;
  }
  if (pdf_is_dict(ctx, obj)) {
    int n = pdf_dict_len(ctx, obj);
    for (int i = 0; i < n; i++) {
      if (mark(ctx, state, pdf_dict_get_val(ctx, obj, i))) pdf_dict_put_val_null(ctx, obj, i);
    }
  } else if (pdf_is_array(ctx, obj)) {
    int n = pdf_array_len(ctx, obj);
    for (int i = 0; i < n; i++) {
      if (mark(ctx, state, pdf_array_get(ctx, obj, i))) pdf_array_put(ctx, obj, i, PDF_NULL);
    }
  }
  return 0;
}

static uint64_t mixed(uint64_t h, uint64_t value) {
  h ^= value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

static uint64_t bytes_hash(uint64_t h, const char *bytes, size_t size) {
  for (size_t i = 0; i < size; i++) h = (h ^ (unsigned char)bytes[i]) * 0x100000001b3ull;
  return mixed(h, size);
}

/* Equal under pdf_objcmp gives an equal hash: references by number and
   generation, integers by the low 32 bits that comparison looks at, reals
   not at all (it takes a NaN for equal to anything), dictionaries whatever
   the order of their entries. */
static uint64_t object_hash(fz_context *ctx, pdf_obj *obj) {
  if (obj == PDF_NULL || obj == PDF_TRUE || obj == PDF_FALSE) return (uint64_t)(intptr_t)obj + 1;
  if (pdf_is_indirect(ctx, obj)) {
    return mixed(mixed(11, (uint64_t)(uint32_t)pdf_to_num(ctx, obj)),
                 (uint64_t)(uint32_t)pdf_to_gen(ctx, obj));
  }
  if (pdf_is_name(ctx, obj)) {
    const char *name = pdf_to_name(ctx, obj);
    return bytes_hash(12, name, strlen(name));
  }
  if (pdf_is_int(ctx, obj)) return mixed(13, (uint32_t)pdf_to_int64(ctx, obj));
  if (pdf_is_real(ctx, obj)) return 14;
  if (pdf_is_string(ctx, obj)) {
    size_t size = 0;
    const char *bytes = pdf_to_string(ctx, obj, &size);
    return bytes_hash(15, bytes, size);
  }
  if (pdf_is_array(ctx, obj)) {
    int n = pdf_array_len(ctx, obj);
    uint64_t h = mixed(16, (uint64_t)n);
    for (int i = 0; i < n; i++) h = mixed(h, object_hash(ctx, pdf_array_get(ctx, obj, i)));
    return h;
  }
  if (pdf_is_dict(ctx, obj)) {
    int n = pdf_dict_len(ctx, obj);
    uint64_t sum = 0;
    for (int i = 0; i < n; i++) {
      sum += mixed(object_hash(ctx, pdf_dict_get_key(ctx, obj, i)),
                   object_hash(ctx, pdf_dict_get_val(ctx, obj, i)));
    }
    return mixed(mixed(17, (uint64_t)n), sum);
  }
  return 18;
}

static pdf_obj *entry_object(fz_context *ctx, pdf_document *doc, int num) {
  return pdf_get_xref_entry_no_null(ctx, doc, num)->obj;
}

/* As pdf_objcmp tells a stream, which it never finds equal to anything. */
static int is_stream_object(fz_context *ctx, pdf_document *doc, pdf_obj *obj) {
  if (pdf_is_indirect(ctx, obj) || !pdf_is_dict(ctx, obj)) return 0;
  int parent = pdf_obj_parent_num(ctx, obj);
  return entry_object(ctx, doc, parent) == obj && pdf_obj_num_is_stream(ctx, doc, parent);
}

/* Each marked object is merged into the lowest marked one before it that
   pdf_objcmp finds equal, as the writer's removeduplicateobjs does; objects
   are compared as they stand, before any reference is redirected. */
static void find_duplicates(fz_context *ctx, merge_state *state, int count) {
  size_t buckets = 64;
  while (buckets < (size_t)count * 2) buckets *= 2;
  state->bucket_mask = buckets - 1;
  state->heads = fz_calloc(ctx, buckets, sizeof *state->heads);
  state->tails = fz_calloc(ctx, buckets, sizeof *state->tails);
  state->hashes = fz_calloc(ctx, (size_t)count, sizeof *state->hashes);
  state->next = fz_calloc(ctx, (size_t)count, sizeof *state->next);
  state->kept_as = fz_calloc(ctx, (size_t)count, sizeof *state->kept_as);
  for (int num = 1; num < count; num++) {
    if (!state->used[num]) continue;
    pdf_obj *obj = entry_object(ctx, state->doc, num);
    if (is_stream_object(ctx, state->doc, obj)) continue;
    uint64_t h = object_hash(ctx, obj);
    size_t bucket = h & state->bucket_mask;
    for (int other = state->heads[bucket]; other != 0; other = state->next[other]) {
      if (state->hashes[other] == h &&
          pdf_objcmp(ctx, obj, entry_object(ctx, state->doc, other)) == 0) {
        state->kept_as[num] = other;
        break;
      }
    }
    if (state->kept_as[num] != 0) continue;
    state->hashes[num] = h;
    if (state->tails[bucket] != 0) {
      state->next[state->tails[bucket]] = num;
    } else {
      state->heads[bucket] = num;
    }
    state->tails[bucket] = num;
  }
}

/* Whether the writer's renumbering changes `ref`, and to what in `to`: the
   kept object for a merged one, null for an unmarked one. */
static int redirected(fz_context *ctx, merge_state *state, int count, pdf_obj *ref, pdf_obj **to) {
  int num = pdf_to_num(ctx, ref);
  if (num <= 0 || num >= count || !state->used[num]) {
    *to = PDF_NULL;
    return 1;
  }
  if (state->kept_as[num] == 0) return 0;
  *to = pdf_new_indirect(ctx, state->doc, state->kept_as[num], 0);
  return 1;
}

static void redirect(fz_context *ctx, merge_state *state, int count, pdf_obj *obj) {
  if (pdf_is_indirect(ctx, obj)) return;
  pdf_obj *to = NULL;
  if (pdf_is_dict(ctx, obj)) {
    int n = pdf_dict_len(ctx, obj);
    for (int i = 0; i < n; i++) {
      pdf_obj *value = pdf_dict_get_val(ctx, obj, i);
      if (!pdf_is_indirect(ctx, value)) {
        redirect(ctx, state, count, value);
      } else if (redirected(ctx, state, count, value, &to)) {
        pdf_dict_put_drop(ctx, obj, pdf_dict_get_key(ctx, obj, i), to);
      }
    }
  } else if (pdf_is_array(ctx, obj)) {
    int n = pdf_array_len(ctx, obj);
    for (int i = 0; i < n; i++) {
      pdf_obj *value = pdf_array_get(ctx, obj, i);
      if (!pdf_is_indirect(ctx, value)) {
        redirect(ctx, state, count, value);
      } else if (redirected(ctx, state, count, value, &to)) {
        pdf_array_put_drop(ctx, obj, i, to);
      }
    }
  }
}

/* As the writer's renumbering does to the trailer and every object: each
   reference now names a kept object or is null, so that the writer's own
   marking keeps exactly the kept objects. An object that is itself a
   reference is left as it is: the writer renumbers it to itself. */
static void redirect_references(fz_context *ctx, merge_state *state, int count) {
  redirect(ctx, state, count, pdf_trailer(ctx, state->doc));
  for (int num = 1; num < count; num++) {
    redirect(ctx, state, count, entry_object(ctx, state->doc, num));
  }
}

void zpe_merge_duplicates(fz_context *ctx, pdf_document *doc) {
  merge_state state = {0};
  state.doc = doc;
  fz_try(ctx) {
    pdf_ensure_solid_xref(ctx, doc, pdf_xref_len(ctx, doc));
    for (int num = 0; num < pdf_xref_len(ctx, doc); num++) {
      if (pdf_get_xref_entry_no_null(ctx, doc, num)->type == 'o') {
        pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
      }
    }
    need_marks(ctx, &state, (size_t)pdf_xref_len(ctx, doc));
    mark(ctx, &state, pdf_trailer(ctx, doc));
    int count = pdf_xref_len(ctx, doc);
    need_marks(ctx, &state, (size_t)count);
    find_duplicates(ctx, &state, count);
    redirect_references(ctx, &state, count);
  }
  fz_always(ctx) {
    free(state.used);
    fz_free(ctx, state.kept_as);
    fz_free(ctx, state.hashes);
    fz_free(ctx, state.next);
    fz_free(ctx, state.heads);
    fz_free(ctx, state.tails);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}
