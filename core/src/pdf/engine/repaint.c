/* Painting the pixels of an image that lie under areas of the page.
 *
 * Each area is taken into the image's pixel grid through the inverse of the
 * matrix that draws the image, where it becomes a parallelogram; every pixel
 * whose cell meets that parallelogram is painted, so rotated, skewed and
 * flipped images are treated like upright ones. */

#include <math.h>

#include "internal.h"

static int overlaps(fz_rect box, const float area[4]) {
  return box.x1 > area[0] && area[2] > box.x0 && box.y1 > area[1] && area[3] > box.y0;
}

static int any_overlap(fz_rect box, const float (*areas)[4], size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (overlaps(box, areas[i])) return 1;
  }
  return 0;
}

/* The interval of a projection onto `normal`. */
typedef struct span {
  float low, high;
} span;

static span corners_span(const fz_point corner[4], fz_point normal) {
  span s = {INFINITY, -INFINITY};
  for (int i = 0; i < 4; i++) {
    float d = corner[i].x * normal.x + corner[i].y * normal.y;
    s.low = fminf(s.low, d);
    s.high = fmaxf(s.high, d);
  }
  return s;
}

/* The unit cell at (x, y) projected onto `normal`. */
static span cell_span(float x, float y, fz_point normal) {
  float d = x * normal.x + y * normal.y;
  span s = {d + fminf(0, normal.x) + fminf(0, normal.y),
            d + fmaxf(0, normal.x) + fmaxf(0, normal.y)};
  return s;
}

static int meets(span a, span b) { return a.high > b.low && b.high > a.low; }

static size_t paint_parallelogram(fz_context *ctx, fz_pixmap *pix, const fz_point corner[4],
                                  const unsigned char *value) {
  fz_point edge1 = {corner[1].x - corner[0].x, corner[1].y - corner[0].y};
  fz_point edge2 = {corner[3].x - corner[0].x, corner[3].y - corner[0].y};
  fz_point normal1 = {-edge1.y, edge1.x};
  fz_point normal2 = {-edge2.y, edge2.x};
  span along1 = corners_span(corner, normal1);
  span along2 = corners_span(corner, normal2);
  if (!(along1.high > along1.low) || !(along2.high > along2.low)) return 0;

  float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (int i = 0; i < 4; i++) {
    min_x = fminf(min_x, corner[i].x);
    min_y = fminf(min_y, corner[i].y);
    max_x = fmaxf(max_x, corner[i].x);
    max_y = fmaxf(max_y, corner[i].y);
  }
  int col0 = (int)fmaxf(floorf(min_x), 0), row0 = (int)fmaxf(floorf(min_y), 0);
  int col1 = (int)fminf(ceilf(max_x), (float)pix->w),
      row1 = (int)fminf(ceilf(max_y), (float)pix->h);

  size_t painted = 0;
  int n = pix->n;
  for (int row = row0; row < row1; row++) {
    zpe_run_tick(ctx);
    unsigned char *samples = pix->samples + (size_t)row * (size_t)pix->stride;
    for (int col = col0; col < col1; col++) {
      if (!meets(cell_span((float)col, (float)row, normal1), along1) ||
          !meets(cell_span((float)col, (float)row, normal2), along2)) {
        continue;
      }
      for (int c = 0; c < n; c++) samples[(size_t)col * n + c] = value[c];
      painted++;
    }
  }
  return painted;
}

/* Black for a colour pixmap; for a mask or a stencil (alpha only) opaque,
   so that the mask hides nothing either. */
static size_t paint_areas(fz_context *ctx, fz_pixmap *pix, fz_matrix image_to_page,
                          const float (*areas)[4], size_t count) {
  static const unsigned char black[3] = {0, 0, 0};
  static const unsigned char opaque[1] = {255};
  const unsigned char *value = pix->colorspace != NULL ? black : opaque;
  /* Image space has its first row at the top: v = 1 - row / h. */
  fz_matrix to_pixels =
      fz_concat(fz_invert_matrix(image_to_page),
                fz_make_matrix((float)pix->w, 0, 0, -(float)pix->h, 0, (float)pix->h));
  fz_rect box = fz_transform_rect(fz_unit_rect, image_to_page);
  size_t painted = 0;
  for (size_t i = 0; i < count; i++) {
    const float *a = areas[i];
    if (!overlaps(box, a)) continue;
    fz_point corner[4] = {
        fz_transform_point_xy(a[0], a[1], to_pixels), fz_transform_point_xy(a[2], a[1], to_pixels),
        fz_transform_point_xy(a[2], a[3], to_pixels), fz_transform_point_xy(a[0], a[3], to_pixels)};
    painted += paint_parallelogram(ctx, pix, corner, value);
  }
  return painted;
}

/* The image's pixels, colour ones as RGB without alpha; NULL when they
   cannot be decoded. */
static fz_pixmap *decoded(fz_context *ctx, fz_image *image) {
  fz_pixmap *pix = NULL;
  fz_pixmap *rgb = NULL;
  fz_var(pix);
  fz_var(rgb);
  fz_try(ctx) {
    zpe_run_tick(ctx);
    pix = fz_get_pixmap_from_image(ctx, image, NULL, NULL, NULL, NULL);
    if (pix->colorspace != NULL && (pix->colorspace != fz_device_rgb(ctx) || pix->alpha)) {
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), NULL, NULL, fz_default_color_params, 0);
    } else {
      rgb = fz_keep_pixmap(ctx, pix);
    }
  }
  fz_always(ctx) { fz_drop_pixmap(ctx, pix); }
  fz_catch(ctx) {
    zpe_engine *engine = fz_user_context(ctx);
    if (fz_caught(ctx) == FZ_ERROR_ABORT || engine->timed_out) fz_rethrow(ctx);
    return NULL;
  }
  return rgb;
}

static int is_invertible(fz_matrix m) { return fabsf(m.a * m.d - m.b * m.c) > 1e-12f; }

fz_image *zpe_repainted_image(fz_context *ctx, fz_image *image, fz_matrix image_to_page,
                              const float (*areas)[4], size_t count, int *unreadable) {
  *unreadable = 0;
  if (!is_invertible(image_to_page) ||
      !any_overlap(fz_transform_rect(fz_unit_rect, image_to_page), areas, count)) {
    return NULL;
  }
  fz_pixmap *pixels = decoded(ctx, image);
  fz_pixmap *mask_pixels = NULL;
  fz_image *mask = NULL;
  fz_image *repainted = NULL;
  fz_var(mask_pixels);
  fz_var(mask);
  fz_var(repainted);
  if (pixels == NULL) {
    *unreadable = 1;
    return NULL;
  }
  fz_try(ctx) {
    if (paint_areas(ctx, pixels, image_to_page, areas, count) > 0) {
      if (image->mask != NULL) {
        mask_pixels = decoded(ctx, image->mask);
        if (mask_pixels == NULL) fz_throw(ctx, FZ_ERROR_GENERIC, "unreadable mask");
        paint_areas(ctx, mask_pixels, image_to_page, areas, count);
        mask = fz_new_image_from_pixmap(ctx, mask_pixels, NULL);
      }
      repainted = fz_new_image_from_pixmap(ctx, pixels, mask);
      repainted->imagemask = image->imagemask;
    }
  }
  fz_always(ctx) {
    fz_drop_image(ctx, mask);
    fz_drop_pixmap(ctx, mask_pixels);
    fz_drop_pixmap(ctx, pixels);
  }
  fz_catch(ctx) {
    if (fz_caught(ctx) != FZ_ERROR_GENERIC) fz_rethrow(ctx);
    *unreadable = 1;
    return NULL;
  }
  return repainted;
}
