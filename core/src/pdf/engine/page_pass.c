/* One pass of a page's content through a device, under the time limit. */

#include "internal.h"

zpe_status zpe_pass_page(zpe_engine *engine, zpe_document *document, int32_t page,
                         const zpe_page_pass *pass) {
  zpe_run run;
  zpe_run_begin(engine, &run);
  zpe_status status = zpe_enter_page(engine, document, page);
  if (status != ZPE_OK) return zpe_run_end(engine, status);
  fz_context *ctx = engine->ctx;
  pdf_page *loaded = NULL;
  fz_device *dev = NULL;
  fz_var(loaded);
  fz_var(dev);
  fz_var(status);

  fz_try(ctx) {
    loaded = zpe_load_page(ctx, document, page);
    run.page = loaded;
    run.document = document;
    fz_matrix user_to_device;
    fz_rect bounds = zpe_page_bounds(ctx, loaded, &user_to_device);
    dev = pass->start(ctx, &run, bounds, user_to_device, pass->data);
    if (pass->draw != NULL) {
      pass->draw(ctx, &run, document, loaded, dev, pass->data);
    } else {
      /* Without a usage no optional content is hidden: what a viewer hides
         is still in the file. */
      zpe_run_contents(ctx, document, loaded, dev, user_to_device, NULL, NULL);
    }
    fz_close_device(ctx, dev);
    zpe_stop_if_timed_out(ctx);
    pass->finish(ctx, &run, dev, pass->data);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, (fz_page *)loaded);
  }
  fz_catch(ctx) { status = zpe_caught(engine, ZPE_ERR_PAGE); }
  return zpe_run_end(engine, status);
}
