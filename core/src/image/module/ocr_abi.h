#ifndef ZEPHANE_OCR_MODULE_ABI_H
#define ZEPHANE_OCR_MODULE_ABI_H

/*
 * The C interface of the OCR module, libzephane-ocr.so: text recognition with
 * Tesseract, and the Leptonica picture codecs that Tesseract brings along.
 * Few documents need either, so the library loads the module the first time a
 * picture or a scanned page needs it, never at start-up.
 *
 * Every function below is bound by its name. A module whose
 * zoc_interface_version() differs from ZOC_INTERFACE_VERSION, or that lacks
 * one of the functions, is refused. Functions are added at the end of
 * ZOC_FUNCTIONS; any other change of the list, of a type or of a meaning
 * raises the version.
 *
 * Threads: every function may run on any thread at once, except that one
 * recognizer serves one thread at a time.
 *
 * Errors: a function that can fail returns NULL on success, else the French
 * message for the user, freed with zoc_text_free; its outputs are then left
 * unset. No exception leaves the module.
 */

#include <stddef.h>
#include <stdint.h>

#include "ocr_functions.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZOC_BUILDING_MODULE)
#define ZOC_EXPORT __attribute__((visibility("default")))
#else
#define ZOC_EXPORT
#endif

typedef enum zoc_format {
  ZOC_PNG = 0,
  ZOC_JPEG = 1,
  ZOC_TIFF = 2,
  ZOC_WEBP = 3,
  ZOC_BMP = 4
} zoc_format;

typedef struct zoc_picture zoc_picture;
typedef struct zoc_bytes zoc_bytes;
typedef struct zoc_recognizer zoc_recognizer;
typedef struct zoc_words zoc_words;

/* One word as the engine reads it, in its order. The box is in pixels, the
   origin at the picture's top left, valid only when `boxed`. */
typedef struct zoc_word {
  const char* text; /* UTF-8 as the engine gives it, possibly invalid or empty */
  size_t text_size;
  int32_t left, top, right, bottom;
  uint8_t boxed;
  uint8_t starts_line; /* the first word of a text line */
} zoc_word;

ZOC_EXPORT uint32_t zoc_interface_version(void);
ZOC_EXPORT void zoc_text_free(char* text);

/* Decodes a picture of the format its first bytes name, refused before any
   pixel is decoded when it needs more than `memory_limit` bytes (four a
   pixel). Messages: "Image illisible ou format non pris en charge : …" or
   "Image illisible : …". */
ZOC_EXPORT char* zoc_decode(const uint8_t* bytes, size_t size, zoc_format format,
                            uint64_t memory_limit, zoc_picture** picture);
/* The size of the picture once turned upright as its EXIF orientation asks. */
ZOC_EXPORT uint32_t zoc_picture_width(const zoc_picture* picture);
ZOC_EXPORT uint32_t zoc_picture_height(const zoc_picture* picture);
/* Writes width × height × 3 bytes: 8-bit RGB, upright, transparency laid over
   white, rows from the top. */
ZOC_EXPORT void zoc_picture_rgb(const zoc_picture* picture, uint8_t* rgb);
ZOC_EXPORT void zoc_picture_free(zoc_picture* picture);

/* PNG of 8-bit RGB samples, zlib level 1 with adaptive row filters. `size`
   is the samples' byte count. Messages "Encodage PNG : …". */
ZOC_EXPORT char* zoc_encode_png(const uint8_t* rgb, size_t size, uint32_t width, uint32_t height,
                                zoc_bytes** png);
/* Baseline JPEG of 8-bit RGB samples at `quality`, without chroma
   subsampling. Messages "Encodage JPEG : …". */
ZOC_EXPORT char* zoc_encode_jpeg(const uint8_t* rgb, size_t size, uint32_t width, uint32_t height,
                                 int quality, zoc_bytes** jpeg);
ZOC_EXPORT const uint8_t* zoc_bytes_data(const zoc_bytes* bytes);
ZOC_EXPORT size_t zoc_bytes_size(const zoc_bytes* bytes);
ZOC_EXPORT void zoc_bytes_free(zoc_bytes* bytes);

/* An engine with the language data of `languages` ("fra+eng") from the folder
   `tessdata`. Message "OCR impossible : …". */
ZOC_EXPORT char* zoc_recognizer_new(const char* tessdata, const char* languages,
                                    zoc_recognizer** recognizer);
ZOC_EXPORT void zoc_recognizer_free(zoc_recognizer* recognizer);
/* The picture zoc_recognize reads, made of 8-bit RGB pixels (`size` bytes),
   which the caller may free once it is made. Message "OCR impossible : …". */
ZOC_EXPORT char* zoc_picture_from_rgb(const uint8_t* rgb, size_t size, uint32_t width,
                                      uint32_t height, zoc_picture** picture);
/* The words of a picture made by zoc_picture_from_rgb, which this takes and
   frees, whatever the outcome, as soon as the engine has its own copy; on the
   engine's own thread only (its helper threads would only add CPU time). The
   engine keeps no picture or result afterwards. Message "OCR impossible : …". */
ZOC_EXPORT char* zoc_recognize(zoc_recognizer* recognizer, zoc_picture* picture, zoc_words** words);
ZOC_EXPORT size_t zoc_word_count(const zoc_words* words);
/* Word `index` (below zoc_word_count); its text lives as long as `words`. */
ZOC_EXPORT zoc_word zoc_word_at(const zoc_words* words, size_t index);
ZOC_EXPORT void zoc_words_free(zoc_words* words);

#ifdef __cplusplus
}
#endif

#endif
