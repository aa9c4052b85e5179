#pragma once

// Which Tesseract language data the recognition loads.

#include <filesystem>
#include <string>
#include <vector>

namespace zephane::pdf {

// The locale variables that name the user's languages.
struct LocaleEnvironment {
  std::string language;  // LANGUAGE: a priority list separated by ":"
  std::string lc_all;
  std::string lc_messages;
  std::string lang;

  static LocaleEnvironment current();
};

// The folder of the *.traineddata files: TESSDATA_PREFIX when set, else the one Tesseract
// is installed with.
std::filesystem::path tessdata_folder();

// "fra", then the user's languages (the LANGUAGE list, then the first set of LC_ALL,
// LC_MESSAGES, LANG), as Tesseract codes, each once, keeping only those whose data file
// is in `tessdata`. Empty when none is.
std::vector<std::string> ocr_languages(const std::filesystem::path& tessdata,
                                       const LocaleEnvironment& environment);

}  // namespace zephane::pdf
