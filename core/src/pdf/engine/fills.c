/* The areas a page's content fills: a device that receives every filled
 * path, in content order and with forms where they are drawn. */

#include <stdlib.h>
#include <string.h>

#include "internal.h"

typedef struct fill_device {
  fz_device super;
  fz_matrix to_displayed;
  zpe_fill *fills;
  size_t count, capacity;
} fill_device;

static void fill_path(fz_context *ctx, fz_device *device, const fz_path *path, int even_odd,
                      fz_matrix ctm, fz_colorspace *cs, const float *color, float alpha,
                      fz_color_params params) {
  (void)even_odd;
  fill_device *dev = (fill_device *)device;
  zpe_run_tick(ctx);
  if (cs == NULL || color == NULL) return;
  dev->fills = zpe_grow(ctx, dev->fills, &dev->capacity, dev->count + 1, sizeof *dev->fills);
  zpe_fill *fill = &dev->fills[dev->count];
  fz_rect box = fz_bound_path(ctx, path, NULL, fz_concat(ctm, dev->to_displayed));
  fill->box[0] = box.x0;
  fill->box[1] = box.y0;
  fill->box[2] = box.x1;
  fill->box[3] = box.y1;
  fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), fill->rgb, NULL, params);
  fill->alpha = alpha;
  dev->count++;
}

static void drop_fill_device(fz_context *ctx, fz_device *device) {
  (void)ctx;
  free(((fill_device *)device)->fills);
}

static fz_device *start_fills(fz_context *ctx, zpe_run *run, fz_rect bounds,
                              fz_matrix user_to_device, void *data) {
  (void)run;
  (void)user_to_device;
  (void)data;
  fill_device *dev = fz_new_derived_device(ctx, fill_device);
  dev->super.fill_path = fill_path;
  dev->super.drop_device = drop_fill_device;
  dev->to_displayed = zpe_device_to_displayed(bounds);
  return &dev->super;
}

static void finish_fills(fz_context *ctx, zpe_run *run, fz_device *device, void *data) {
  (void)run;
  fill_device *dev = (fill_device *)device;
  zpe_fill_list *list = calloc(1, sizeof *list);
  if (list == NULL) fz_throw(ctx, FZ_ERROR_MEMORY, "out of memory");
  list->count = dev->count;
  list->fills = dev->fills;
  dev->fills = NULL;
  *(zpe_fill_list **)data = list;
}

zpe_status zpe_page_fills(zpe_engine *engine, zpe_document *document, int32_t page,
                          zpe_fill_list **out) {
  if (engine == NULL || document == NULL || out == NULL) return ZPE_ERR_ARGUMENT;
  *out = NULL;
  zpe_fill_list *list = NULL;
  const zpe_page_pass pass = {start_fills, NULL, finish_fills, &list};
  zpe_status status = zpe_pass_page(engine, document, page, &pass);
  if (status == ZPE_OK) {
    *out = list;
  } else {
    zpe_fill_list_free(engine, list);
  }
  return status;
}

void zpe_fill_list_free(zpe_engine *engine, zpe_fill_list *list) {
  (void)engine;
  if (list == NULL) return;
  free((void *)list->fills);
  free(list);
}
