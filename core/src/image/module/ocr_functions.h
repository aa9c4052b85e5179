#ifndef ZEPHANE_OCR_MODULE_FUNCTIONS_H
#define ZEPHANE_OCR_MODULE_FUNCTIONS_H

/* The names of the OCR module's interface (ocr_abi.h declares them), apart so
   that a test can build a module of stubs from the same list. */

#define ZOC_INTERFACE_VERSION 2u

/* Every function of the interface, in binding order. */
#define ZOC_FUNCTIONS(X) \
  X(interface_version)   \
  X(text_free)           \
  X(decode)              \
  X(picture_width)       \
  X(picture_height)      \
  X(picture_rgb)         \
  X(picture_free)        \
  X(encode_png)          \
  X(encode_jpeg)         \
  X(bytes_data)          \
  X(bytes_size)          \
  X(bytes_free)          \
  X(recognizer_new)      \
  X(recognizer_free)     \
  X(picture_from_rgb)    \
  X(recognize)           \
  X(word_count)          \
  X(word_at)             \
  X(words_free)

#endif
