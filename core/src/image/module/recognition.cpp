#include "recognition.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace zephane::ocr_module {
namespace {

constexpr std::string_view kFailure = "OCR impossible : ";

// Drops the picture and the results from the engine, which stays loaded.
struct ClearedAfterUse {
  tesseract::TessBaseAPI* api;
  ~ClearedAfterUse() { api->Clear(); }
};

std::vector<RecognisedWord> read_words(tesseract::TessBaseAPI& api) {
  std::vector<RecognisedWord> words;
  const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_WORD)) return words;
  do {
    RecognisedWord word;
    word.placed.starts_line = it->IsAtBeginningOf(tesseract::RIL_TEXTLINE) ? 1 : 0;
    const std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_WORD));
    if (raw) word.text = raw.get();
    int left = 0, top = 0, right = 0, bottom = 0;
    word.placed.boxed = it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom) ? 1 : 0;
    word.placed.left = left;
    word.placed.top = top;
    word.placed.right = right;
    word.placed.bottom = bottom;
    words.push_back(std::move(word));
  } while (it->Next(tesseract::RIL_WORD));
  return words;
}

// Tesseract's own threads would only add CPU time (and spin on a busy machine): the host
// spreads a document's pages over threads of its own instead. Set on each thread that
// recognises, before its engine runs.
void without_engine_threads() { omp_set_max_active_levels(0); }

}  // namespace

Recognizer::Recognizer(std::unique_ptr<tesseract::TessBaseAPI> api) : api_(std::move(api)) {}
Recognizer::~Recognizer() = default;

Result<std::unique_ptr<Recognizer>> Recognizer::load(const char* tessdata, const char* languages) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  if (api->Init(tessdata, languages, tesseract::OEM_DEFAULT) != 0)
    return fail(std::string(kFailure) + "les données de langue de Tesseract (" + languages +
                ") n'ont pas pu être chargées.");
  return std::unique_ptr<Recognizer>(new Recognizer(std::move(api)));
}

Result<std::vector<RecognisedWord>> Recognizer::recognise(PixPtr pix) {
  without_engine_threads();
  const ClearedAfterUse cleared{api_.get()};
  api_->SetImage(pix.get());
  // The engine holds a picture of its own from here: this one's memory goes back before
  // the recognition, the part of the reading that needs the most.
  pix.reset();
  if (api_->Recognize(nullptr) != 0)
    return fail(std::string(kFailure) + "la reconnaissance a échoué.");
  return read_words(*api_);
}

}  // namespace zephane::ocr_module
