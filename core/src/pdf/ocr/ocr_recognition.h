#pragma once

// Optical character recognition of one picture with Tesseract.

#include <cstdint>
#include <string>
#include <vector>

#include "zephane/image/pixels.h"
#include "zephane/result.h"

namespace zephane::pdf {

// One recognised word. Its box is given as fractions of the picture, with the vertical
// axis turned upwards: 0 at the picture's left and bottom edges, 1 at its right and top.
struct ScannedWord {
  std::string text;  // UTF-8, without white space before or after it
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
};

// The words of one recognised line in the engine's order; never empty.
struct ScannedLine {
  std::vector<ScannedWord> words;
};

// The largest width and height in pixels that recognition accepts.
inline constexpr std::uint32_t ocr_max_image_dimension = 10000;

// "OCR impossible : image trop grande (W×H pixels, maximum 10000)." Page OCR uses it to
// refuse a page before rendering it.
std::string ocr_image_too_large_message(std::uint64_t width, std::uint64_t height);

// The lines of a picture in the engine's order, possibly none. Recognises French, then the
// user's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) whose Tesseract data is installed.
// Messages: the language message when none of these is installed, the size message,
// "OCR impossible : …" for any other failure. Each thread keeps its own engine, loaded on
// its first call and run on that thread alone; keeps no result between calls. The picture
// is freed once the engine holds its pixels. Thread-safe.
Result<std::vector<ScannedLine>> recognize_picture(image::RgbImage picture);

// Loads the calling thread's engine before its first picture, so that the load overlaps
// other work; a failure is left for recognize_picture to give.
void prepare_recognition();

}  // namespace zephane::pdf
