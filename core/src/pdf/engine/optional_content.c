/* The optional content of copied pages: the groups their drawing reaches keep
 * the state the source's default configuration gives them, so a layer the
 * source hides stays hidden in the copy. Only the groups, their states and the
 * states their usage sets come along, not the configuration's names, order or
 * other configurations. */

#include <stdlib.h>

#include "internal.h"

/* Marks, by object number of `to`, the optional content groups that the
   copied pages brought along. NULL when there is none. */
static unsigned char *groups_drawn(fz_context *ctx, pdf_document *to, int *count) {
  *count = pdf_xref_len(ctx, to);
  unsigned char *drawn = calloc((size_t)*count + 1, 1);
  if (drawn == NULL) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  int any = 0;
  for (int i = 1; i < *count; i++) {
    pdf_obj *ref = pdf_new_indirect(ctx, to, i, 0);
    fz_try(ctx) {
      pdf_obj *obj = pdf_resolve_indirect(ctx, ref);
      if (pdf_is_dict(ctx, obj) &&
          pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(OCG))) {
        drawn[i] = 1;
        any = 1;
      }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, ref); }
    fz_catch(ctx) {
      free(drawn);
      fz_rethrow(ctx);
    }
  }
  if (!any) {
    free(drawn);
    return NULL;
  }
  return drawn;
}

/* The groups of `groups` (an array of the source) that the copy draws, as
   objects of the copy, appended to `out`. */
static void append_drawn(fz_context *ctx, pdf_graft_map *map, pdf_obj *groups,
                         const unsigned char *drawn, int count, pdf_obj *out) {
  for (int i = 0; i < pdf_array_len(ctx, groups); i++) {
    pdf_obj *group = pdf_array_get(ctx, groups, i);
    if (!pdf_is_indirect(ctx, group)) continue;
    pdf_obj *copy = pdf_graft_mapped_object(ctx, map, group);
    int number = pdf_to_num(ctx, copy);
    if (number > 0 && number < count && drawn[number]) {
      pdf_array_push(ctx, out, copy);
    }
    pdf_drop_obj(ctx, copy);
  }
}

/* The usage events of the configuration (/AS), for the groups the copy draws. */
static void put_usage_events(fz_context *ctx, pdf_graft_map *map, pdf_obj *events, pdf_obj *states,
                             const unsigned char *drawn, int count) {
  if (!pdf_is_array(ctx, events)) return;
  pdf_obj *copies = pdf_dict_put_array(ctx, states, PDF_NAME(AS), pdf_array_len(ctx, events));
  for (int i = 0; i < pdf_array_len(ctx, events); i++) {
    pdf_obj *event = pdf_array_get(ctx, events, i);
    if (!pdf_is_dict(ctx, event)) continue;
    pdf_obj *copy = pdf_array_push_dict(ctx, copies, 3);
    pdf_obj *name = pdf_dict_gets(ctx, event, "Event");
    if (pdf_is_name(ctx, name)) pdf_dict_puts(ctx, copy, "Event", name);
    pdf_obj *category = pdf_dict_gets(ctx, event, "Category");
    pdf_obj *categories = pdf_new_array(ctx, pdf_get_bound_document(ctx, copy), 2);
    pdf_dict_puts_drop(ctx, copy, "Category", categories);
    for (int k = 0; k < pdf_array_len(ctx, category); k++) {
      pdf_obj *kind = pdf_array_get(ctx, category, k);
      if (pdf_is_name(ctx, kind)) pdf_array_push(ctx, categories, kind);
    }
    append_drawn(ctx, map, pdf_dict_get(ctx, event, PDF_NAME(OCGs)), drawn, count,
                 pdf_dict_put_array(ctx, copy, PDF_NAME(OCGs), 4));
  }
}

static void put_states(fz_context *ctx, pdf_graft_map *map, pdf_obj *properties, pdf_obj *copy,
                       const unsigned char *drawn, int count) {
  pdf_obj *config = pdf_dict_get(ctx, properties, PDF_NAME(D));
  append_drawn(ctx, map, pdf_dict_get(ctx, properties, PDF_NAME(OCGs)), drawn, count,
               pdf_dict_put_array(ctx, copy, PDF_NAME(OCGs), 4));
  pdf_obj *states = pdf_dict_put_dict(ctx, copy, PDF_NAME(D), 3);
  pdf_obj *base = pdf_dict_get(ctx, config, PDF_NAME(BaseState));
  if (pdf_is_name(ctx, base)) pdf_dict_put(ctx, states, PDF_NAME(BaseState), base);
  append_drawn(ctx, map, pdf_dict_get(ctx, config, PDF_NAME(ON)), drawn, count,
               pdf_dict_put_array(ctx, states, PDF_NAME(ON), 4));
  append_drawn(ctx, map, pdf_dict_get(ctx, config, PDF_NAME(OFF)), drawn, count,
               pdf_dict_put_array(ctx, states, PDF_NAME(OFF), 4));
  put_usage_events(ctx, map, pdf_dict_get(ctx, config, PDF_NAME(AS)), states, drawn, count);
}

void zpe_copy_optional_content(fz_context *ctx, pdf_graft_map *map, pdf_document *from,
                               pdf_document *to) {
  pdf_obj *properties = pdf_dict_getp(ctx, pdf_trailer(ctx, from), "Root/OCProperties");
  if (!pdf_is_dict(ctx, properties)) return;
  int count = 0;
  unsigned char *drawn = groups_drawn(ctx, to, &count);
  if (drawn == NULL) return;
  pdf_obj *copy = NULL;
  fz_var(copy);
  fz_try(ctx) {
    copy = pdf_new_dict(ctx, to, 2);
    put_states(ctx, map, properties, copy, drawn, count);
    pdf_dict_put(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, to), PDF_NAME(Root)),
                 PDF_NAME(OCProperties), copy);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, copy);
    free(drawn);
  }
  fz_catch(ctx) { fz_rethrow(ctx); }
}
