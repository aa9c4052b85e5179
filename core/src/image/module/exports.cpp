// The module's C interface over the picture codecs and the recognizer.

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "module_result.h"
#include "ocr_abi.h"
#include "picture_codec.h"
#include "recognition.h"

// The handle that both zoc_decode and zoc_picture_from_rgb hand out. It owns the pixels together
// with their orientation, so deleting it releases both.
struct zoc_picture {
  zephane::ocr_module::DecodedPicture decoded;
};

// Owns an encoder's output buffer, whose deleter is lept_free. The caller must release this
// handle, never the pointer that zoc_bytes_data gives.
struct zoc_bytes {
  zephane::ocr_module::EncodedBytes encoded;
};

struct zoc_recognizer {
  std::unique_ptr<zephane::ocr_module::Recognizer> recognizer;
};

// The vector is not changed once the handle is made, which keeps the text pointers from
// zoc_word_at valid until zoc_words_free.
struct zoc_words {
  std::vector<zephane::ocr_module::RecognisedWord> words;
};

namespace {

namespace ocr = zephane::ocr_module;

// Given when not even the message can be allocated; never freed.
char out_of_memory_text[] = "mémoire insuffisante";

// Copies with malloc because zoc_text_free releases with free. When malloc fails the static text
// stands in, so the result is never null and a failure cannot be taken for success.
char* message(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return out_of_memory_text;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Runs `work`, which answers its failure's message or nothing; an exception becomes the
// message `prefix` + `out_of_memory` for a failed allocation, else `prefix` + "erreur
// interne", its own text after "Détail : ".
template <typename Work>
char* guarded(std::string_view prefix, std::string_view out_of_memory, Work work) {
  try {
    // A failure's text goes out as it is: the called function has already put its own prefix on
    // it, and adding `prefix` here would double it.
    const ocr::Result<void> done = work();
    return done ? nullptr : message(done.error());
  } catch (const std::bad_alloc&) {
    return message(std::string(prefix) + std::string(out_of_memory));
  } catch (const std::exception& error) {
    return message(ocr::with_detail(std::string(prefix) + "erreur interne", error.what()));
  } catch (...) {
    return message(std::string(prefix) + "erreur inconnue");
  }
}

constexpr std::string_view kOcrFailure = "OCR impossible : ";
constexpr std::string_view kOcrOutOfMemory = "mémoire insuffisante.";

ocr::Samples samples(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  return {data, size, width, height};
}

// The path shared by both encoders. `step` becomes the prefix for exceptions only, since a failure
// returned by `encode` already starts with it. `*out` is written only once the encoded bytes
// exist.
template <typename Encode>
char* encoded(std::string_view step, Encode encode, zoc_bytes** out) {
  return guarded(std::string(step) + " : ", "mémoire insuffisante", [&]() -> ocr::Result<void> {
    auto bytes = encode();
    if (!bytes) return ocr::fail(std::move(bytes).error());
    *out = new zoc_bytes{std::move(*bytes)};
    return {};
  });
}

}  // namespace

extern "C" {

ZOC_EXPORT uint32_t zoc_interface_version(void) { return ZOC_INTERFACE_VERSION; }

ZOC_EXPORT void zoc_text_free(char* text) {
  // The static text did not come from malloc, so it must not reach free; its address tells it
  // apart. A null `text` is harmless.
  if (text != out_of_memory_text) std::free(text);
}

ZOC_EXPORT char* zoc_decode(const uint8_t* bytes, size_t size, zoc_format format,
                            uint64_t memory_limit, zoc_picture** picture) {
  return guarded("Image illisible : ", "mémoire insuffisante", [&]() -> ocr::Result<void> {
    const std::string_view view(reinterpret_cast<const char*>(bytes), size);
    auto decoded = ocr::decode_picture(view, format, memory_limit);
    if (!decoded) return ocr::fail(std::move(decoded).error());
    *picture = new zoc_picture{std::move(*decoded)};
    return {};
  });
}

ZOC_EXPORT uint32_t zoc_picture_width(const zoc_picture* picture) {
  return picture->decoded.upright_width();
}

ZOC_EXPORT uint32_t zoc_picture_height(const zoc_picture* picture) {
  return picture->decoded.upright_height();
}

// The caller provides the room, and no size is passed that could be checked here. A picture of 10
// × 20 needs 600 bytes.
ZOC_EXPORT void zoc_picture_rgb(const zoc_picture* picture, uint8_t* rgb) {
  picture->decoded.write_upright_rgb(rgb);
}

ZOC_EXPORT void zoc_picture_free(zoc_picture* picture) { delete picture; }

ZOC_EXPORT char* zoc_encode_png(const uint8_t* rgb, size_t size, uint32_t width, uint32_t height,
                                zoc_bytes** png) {
  return encoded(
      "Encodage PNG", [&] { return ocr::encode_png(samples(rgb, size, width, height)); }, png);
}

ZOC_EXPORT char* zoc_encode_jpeg(const uint8_t* rgb, size_t size, uint32_t width, uint32_t height,
                                 int quality, zoc_bytes** jpeg) {
  return encoded(
      "Encodage JPEG", [&] { return ocr::encode_jpeg(samples(rgb, size, width, height), quality); },
      jpeg);
}

ZOC_EXPORT const uint8_t* zoc_bytes_data(const zoc_bytes* bytes) {
  return bytes->encoded.data.get();
}

ZOC_EXPORT size_t zoc_bytes_size(const zoc_bytes* bytes) { return bytes->encoded.size; }

ZOC_EXPORT void zoc_bytes_free(zoc_bytes* bytes) { delete bytes; }

ZOC_EXPORT char* zoc_recognizer_new(const char* tessdata, const char* languages,
                                    zoc_recognizer** recognizer) {
  return guarded(kOcrFailure, kOcrOutOfMemory, [&]() -> ocr::Result<void> {
    auto loaded = ocr::Recognizer::load(tessdata, languages);
    if (!loaded) return ocr::fail(std::move(loaded).error());
    *recognizer = new zoc_recognizer{std::move(*loaded)};
    return {};
  });
}

ZOC_EXPORT void zoc_recognizer_free(zoc_recognizer* recognizer) { delete recognizer; }

ZOC_EXPORT char* zoc_picture_from_rgb(const uint8_t* rgb, size_t size, uint32_t width,
                                      uint32_t height, zoc_picture** picture) {
  return guarded(kOcrFailure, kOcrOutOfMemory, [&]() -> ocr::Result<void> {
    // The step goes without its colon, which pix_of adds, so the message begins like kOcrFailure.
    // Raw samples carry no EXIF data, hence the orientation 1 below.
    auto pix = ocr::pix_of(samples(rgb, size, width, height), "OCR impossible");
    if (!pix) return ocr::fail(std::move(pix).error());
    *picture = new zoc_picture{{std::move(*pix), 1}};
    return {};
  });
}

ZOC_EXPORT char* zoc_recognize(zoc_recognizer* recognizer, zoc_picture* picture,
                               zoc_words** words) {
  // Takes ownership before anything can fail, so the picture is freed on every way out, exceptions
  // included.
  const std::unique_ptr<zoc_picture> taken(picture);
  return guarded(kOcrFailure, kOcrOutOfMemory, [&]() -> ocr::Result<void> {
    // Only the pixels go on. The orientation is not applied, so a picture from zoc_decode that
    // needs turning would be read as stored.
    auto read = recognizer->recognizer->recognise(std::move(taken->decoded.pix));
    if (!read) return ocr::fail(std::move(read).error());
    *words = new zoc_words{std::move(*read)};
    return {};
  });
}

ZOC_EXPORT size_t zoc_word_count(const zoc_words* words) { return words->words.size(); }

ZOC_EXPORT zoc_word zoc_word_at(const zoc_words* words, size_t index) {
  const ocr::RecognisedWord& word = words->words[index];
  // Fills the text pointer in a copy at each call rather than storing it with the word: a short
  // string may keep its characters inside the object, so moving the word would leave a stored
  // pointer dangling.
  zoc_word placed = word.placed;
  placed.text = word.text.data();
  placed.text_size = word.text.size();
  return placed;
}

ZOC_EXPORT void zoc_words_free(zoc_words* words) { delete words; }

}  // extern "C"
