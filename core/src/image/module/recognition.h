#pragma once

// Tesseract's recognition of one picture, its words in the engine's order.

#include <memory>
#include <string>
#include <vector>

#include "module_result.h"
#include "ocr_abi.h"
#include "rgb_pix.h"

namespace tesseract {
class TessBaseAPI;
}

namespace zephane::ocr_module {

struct RecognisedWord {
  std::string text;
  zoc_word placed{};  // its text pointer left unset
};

class Recognizer {
 public:
  // Message "OCR impossible : les données de langue de Tesseract (…) n'ont pas pu être
  // chargées." when the engine refuses the data.
  static Result<std::unique_ptr<Recognizer>> load(const char* tessdata, const char* languages);
  ~Recognizer();

  // The words of `pix`, which goes as soon as the engine has its own copy. Messages
  // "OCR impossible : …".
  Result<std::vector<RecognisedWord>> recognise(PixPtr pix);

 private:
  explicit Recognizer(std::unique_ptr<tesseract::TessBaseAPI> api);
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace zephane::ocr_module
