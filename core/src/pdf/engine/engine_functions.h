#ifndef ZEPHANE_PDF_ENGINE_FUNCTIONS_H
#define ZEPHANE_PDF_ENGINE_FUNCTIONS_H

/* The names of the engine module's interface (engine_abi.h declares them),
   apart so that a test can build a module of stubs from the same list. */

#define ZPE_INTERFACE_VERSION 13u

/* Every function of the interface, in binding order. */
#define ZPE_FUNCTIONS(X)  \
  X(interface_version)    \
  X(engine_new)           \
  X(engine_free)          \
  X(last_error)           \
  X(set_time_limit)       \
  X(open)                 \
  X(close)                \
  X(page_count)           \
  X(describe_page)        \
  X(page_chars)           \
  X(char_list_free)       \
  X(page_text)            \
  X(render_page)          \
  X(bitmap_free)          \
  X(image_document)       \
  X(bytes_free)           \
  X(remove_annotations)   \
  X(edit_page)            \
  X(text_width)           \
  X(new_document)         \
  X(copy_pages)           \
  X(save)                 \
  X(page_fills)           \
  X(fill_list_free)       \
  X(font_glyphs)          \
  X(glyph_run_free)       \
  X(set_memory_limit)     \
  X(repaired)             \
  X(open_in_place)        \
  X(read_layout)          \
  X(page_whole)           \
  X(lost_page)            \
  X(warned)               \
  X(page_structured_text) \
  X(text_list_free)       \
  X(describe_page_images) \
  X(page_text_and_structured_text)

#endif
