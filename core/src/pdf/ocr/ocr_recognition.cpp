#include "pdf/ocr/ocr_recognition.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "image/ocr_module.h"
#include "pdf/ocr/ocr_languages.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {
namespace {

constexpr std::string_view kFailure = "OCR impossible : ";
constexpr std::string_view kLanguageMessage =
    "La lecture des scans (OCR) a besoin de la langue française de Tesseract. Installez le paquet "
    "tesseract-ocr-fra, puis relancez Zephane.";

// The module's engine, freed with it.
struct FreeRecognizer {
  const image::OcrApi* api;
  void operator()(zoc_recognizer* recognizer) const { api->recognizer_free(recognizer); }
};
using Recognizer = std::unique_ptr<zoc_recognizer, FreeRecognizer>;

// Tesseract's engine must not be shared between threads, and loading its language data
// takes long: each thread keeps one, loaded again only when the data folder or the
// languages to load have changed.
struct ThreadEngine {
  Recognizer recognizer{nullptr, FreeRecognizer{nullptr}};
  std::string folder;
  std::string languages;
};
thread_local ThreadEngine thread_engine;

std::string joined_languages(const std::vector<std::string>& languages) {
  std::string joined;
  for (const std::string& code : languages) joined += (joined.empty() ? "" : "+") + code;
  return joined;
}

// The thread's engine with the module that made it.
struct Engine {
  const image::OcrApi* api;
  zoc_recognizer* recognizer;
};

Result<Engine> engine() {
  const std::filesystem::path folder = tessdata_folder();
  const std::vector<std::string> codes = ocr_languages(folder, LocaleEnvironment::current());
  if (codes.empty()) return fail(std::string(kLanguageMessage));
  const Result<const image::OcrApi*> api = image::ocr_api();
  if (!api) return fail(std::string(kFailure) + api.error());
  const std::string languages = joined_languages(codes);
  if (thread_engine.recognizer && thread_engine.folder == folder.string() &&
      thread_engine.languages == languages)
    return Engine{*api, thread_engine.recognizer.get()};

  thread_engine = {};
  zoc_recognizer* made = nullptr;
  if (char* failure = (*api)->recognizer_new(folder.c_str(), languages.c_str(), &made))
    return fail(image::taken_text(**api, failure));
  thread_engine = {Recognizer(made, FreeRecognizer{*api}), folder.string(), languages};
  return Engine{*api, made};
}

ScannedWord scanned_word(std::string text, const zoc_word& word, float width, float height) {
  return {std::move(text), static_cast<float>(word.left) / width,
          1.0f - static_cast<float>(word.bottom) / height, static_cast<float>(word.right) / width,
          1.0f - static_cast<float>(word.top) / height};
}

// The engine's words as lines, without the words that are only white space or have no box.
// The engine may keep a space before a word, which has no ink in the word's box: kept, it
// would take a share of the box from the letters and place them off their ink.
std::vector<ScannedLine> read_lines(const image::OcrApi& api, const zoc_words* read, float width,
                                    float height) {
  std::vector<ScannedLine> lines;
  ScannedLine line;
  const auto close_line = [&] {
    if (!line.words.empty()) lines.push_back(std::move(line));
    line = {};
  };
  const std::size_t count = api.word_count(read);
  for (std::size_t i = 0; i < count; ++i) {
    const zoc_word word = api.word_at(read, i);
    if (word.starts_line) close_line();
    const std::string text = text::decode_utf8_lossy(std::string_view(word.text, word.text_size));
    const std::string_view letters = text::trim_white_space(text);
    if (letters.empty() || !word.boxed) continue;
    line.words.push_back(scanned_word(std::string(letters), word, width, height));
  }
  close_line();
  return lines;
}

Result<std::vector<ScannedLine>> recognize(image::RgbImage picture) {
  if (picture.width == 0 || picture.height == 0) return std::vector<ScannedLine>{};
  const Result<Engine> engine_of_thread = engine();
  if (!engine_of_thread) return fail(engine_of_thread.error());
  const auto width = static_cast<float>(picture.width);
  const auto height = static_cast<float>(picture.height);
  const auto limit = static_cast<float>(ocr_max_image_dimension);
  if (width > limit || height > limit)
    return fail(ocr_image_too_large_message(picture.width, picture.height));

  const image::OcrApi& api = *engine_of_thread->api;
  zoc_picture* made = nullptr;
  if (char* failure = api.picture_from_rgb(picture.pixels.data(), picture.pixels.size(),
                                           picture.width, picture.height, &made))
    return fail(image::taken_text(api, failure));
  picture = {};  // the module has the pixels: only one copy is held while they are read
  zoc_words* read = nullptr;
  if (char* failure = api.recognize(engine_of_thread->recognizer, made, &read))
    return fail(image::taken_text(api, failure));
  const std::unique_ptr<zoc_words, decltype(api.words_free)> words(read, api.words_free);
  return read_lines(api, words.get(), width, height);
}

}  // namespace

std::string ocr_image_too_large_message(std::uint64_t width, std::uint64_t height) {
  return std::string(kFailure) + "image trop grande (" + std::to_string(width) + "×" +
         std::to_string(height) + " pixels, maximum " + std::to_string(ocr_max_image_dimension) +
         ").";
}

Result<std::vector<ScannedLine>> recognize_picture(image::RgbImage picture) {
  try {
    return recognize(std::move(picture));
  } catch (const std::bad_alloc&) {
    return fail(std::string(kFailure) + "mémoire insuffisante.");
  } catch (const std::exception& error) {
    return fail(
        with_detail(std::string(kFailure) + "erreur interne de la reconnaissance.", error.what()));
  }
}

void prepare_recognition() {
  try {
    (void)engine();
  } catch (const std::exception&) {
    // recognize_picture meets the same failure and gives it.
  }
}

}  // namespace zephane::pdf
