#include "pdf/ocr/ocr_recognition.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <new>

#include "image/rgb_pix.h"
#include "pdf/ocr/ocr_languages.h"
#include "zephane/text/unicode.h"

namespace zephane::pdf {
namespace {

constexpr std::string_view kFailureStep = "OCR impossible";
constexpr std::string_view kFailure = "OCR impossible : ";
constexpr std::string_view kLanguageMessage =
    "La lecture des scans (OCR) a besoin de la langue française de Tesseract. Installez le paquet "
    "tesseract-ocr-fra, puis relancez Zephane.";

// Tesseract's engine must not be shared between threads, and loading its language data
// takes long: each thread keeps one, loaded again only when the data folder or the
// languages to load have changed.
struct ThreadEngine {
  std::unique_ptr<tesseract::TessBaseAPI> api;
  std::string folder;
  std::string languages;
};
thread_local ThreadEngine thread_engine;

std::string joined_languages(const std::vector<std::string>& languages) {
  std::string joined;
  for (const std::string& code : languages) joined += (joined.empty() ? "" : "+") + code;
  return joined;
}

Result<tesseract::TessBaseAPI*> engine() {
  const std::filesystem::path folder = tessdata_folder();
  const std::vector<std::string> codes = ocr_languages(folder, LocaleEnvironment::current());
  if (codes.empty()) return fail(std::string(kLanguageMessage));
  const std::string languages = joined_languages(codes);
  if (thread_engine.api && thread_engine.folder == folder.string() &&
      thread_engine.languages == languages)
    return thread_engine.api.get();

  thread_engine = {};
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  if (api->Init(folder.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0)
    return fail(std::string(kFailure) + "les données de langue de Tesseract (" + languages +
                ") n'ont pas pu être chargées.");
  thread_engine = {std::move(api), folder.string(), languages};
  return thread_engine.api.get();
}

// Drops the picture and the results from the engine, which stays loaded for the thread.
struct ClearedAfterUse {
  tesseract::TessBaseAPI* api;
  ~ClearedAfterUse() { api->Clear(); }
};

ScannedWord scanned_word(std::string text, int left, int top, int right, int bottom, float width,
                         float height) {
  return {std::move(text), static_cast<float>(left) / width,
          1.0f - static_cast<float>(bottom) / height, static_cast<float>(right) / width,
          1.0f - static_cast<float>(top) / height};
}

std::vector<ScannedLine> read_lines(tesseract::TessBaseAPI& api, float width, float height) {
  std::vector<ScannedLine> lines;
  const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_WORD)) return lines;
  ScannedLine line;
  const auto close_line = [&] {
    if (!line.words.empty()) lines.push_back(std::move(line));
    line = {};
  };
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) close_line();
    const std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_WORD));
    std::string word =
        text::decode_utf8_lossy(raw ? std::string_view(raw.get()) : std::string_view());
    int left = 0, top = 0, right = 0, bottom = 0;
    if (text::trim_white_space(word).empty() ||
        !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
      continue;
    line.words.push_back(scanned_word(std::move(word), left, top, right, bottom, width, height));
  } while (it->Next(tesseract::RIL_WORD));
  close_line();
  return lines;
}

// Tesseract's own threads would only add CPU time (and spin on a busy machine): a
// document's pages are spread over threads of ours instead. Set on each thread that
// recognises, before its engine runs.
void without_engine_threads() { omp_set_max_active_levels(0); }

Result<std::vector<ScannedLine>> recognize(const image::RgbImage& picture) {
  if (picture.width == 0 || picture.height == 0) return std::vector<ScannedLine>{};
  auto api = engine();
  if (!api) return fail(api.error());
  const auto width = static_cast<float>(picture.width);
  const auto height = static_cast<float>(picture.height);
  const auto limit = static_cast<float>(ocr_max_image_dimension);
  if (width > limit || height > limit)
    return fail(ocr_image_too_large_message(picture.width, picture.height));
  Result<image::PixPtr> pix = image::pix_of(picture, kFailureStep);
  if (!pix) return fail(std::move(pix).error());

  without_engine_threads();
  const ClearedAfterUse cleared{*api};
  (*api)->SetImage(pix->get());
  if ((*api)->Recognize(nullptr) != 0)
    return fail(std::string(kFailure) + "la reconnaissance a échoué.");
  return read_lines(**api, width, height);
}

}  // namespace

std::string ocr_image_too_large_message(std::uint64_t width, std::uint64_t height) {
  return std::string(kFailure) + "image trop grande (" + std::to_string(width) + "×" +
         std::to_string(height) + " pixels, maximum " + std::to_string(ocr_max_image_dimension) +
         ").";
}

Result<std::vector<ScannedLine>> recognize_picture(const image::RgbImage& picture) {
  try {
    return recognize(picture);
  } catch (const std::bad_alloc&) {
    return fail(std::string(kFailure) + "mémoire insuffisante.");
  } catch (const std::exception& error) {
    return fail(std::string(kFailure) + error.what());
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
