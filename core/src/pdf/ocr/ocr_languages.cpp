/*
 * Chooses the language data for recognition from the locale variables and from the data files that
 * are present. The environment values are turned into a list of locale names in order of
 * preference, and each name is reduced to a Tesseract code or to an empty string. French heads the
 * list whatever the locale says. The final pass drops empty codes, repeats and codes without a
 * data file, so the earlier steps may pass on doubtful values.
 */
#include "pdf/ocr/ocr_languages.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

namespace zephane::pdf {
namespace {

// ISO 639-1 codes and the name of Tesseract's data for the language.
constexpr std::pair<std::string_view, std::string_view> kTesseractCodes[] = {
    {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"as", "asm"}, {"az", "aze"}, {"be", "bel"},
    {"bg", "bul"}, {"bn", "ben"}, {"bo", "bod"}, {"br", "bre"}, {"bs", "bos"}, {"ca", "cat"},
    {"co", "cos"}, {"cs", "ces"}, {"cy", "cym"}, {"da", "dan"}, {"de", "deu"}, {"dv", "div"},
    {"dz", "dzo"}, {"el", "ell"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"},
    {"eu", "eus"}, {"fa", "fas"}, {"fi", "fin"}, {"fo", "fao"}, {"fr", "fra"}, {"fy", "fry"},
    {"ga", "gle"}, {"gd", "gla"}, {"gl", "glg"}, {"gu", "guj"}, {"he", "heb"}, {"hi", "hin"},
    {"hr", "hrv"}, {"ht", "hat"}, {"hu", "hun"}, {"hy", "hye"}, {"id", "ind"}, {"is", "isl"},
    {"it", "ita"}, {"iu", "iku"}, {"ja", "jpn"}, {"jv", "jav"}, {"ka", "kat"}, {"kk", "kaz"},
    {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"}, {"ku", "kmr"}, {"ky", "kir"}, {"la", "lat"},
    {"lb", "ltz"}, {"lo", "lao"}, {"lt", "lit"}, {"lv", "lav"}, {"mi", "mri"}, {"mk", "mkd"},
    {"ml", "mal"}, {"mn", "mon"}, {"mr", "mar"}, {"ms", "msa"}, {"mt", "mlt"}, {"my", "mya"},
    {"nb", "nor"}, {"ne", "nep"}, {"nl", "nld"}, {"nn", "nor"}, {"no", "nor"}, {"oc", "oci"},
    {"or", "ori"}, {"pa", "pan"}, {"pl", "pol"}, {"ps", "pus"}, {"pt", "por"}, {"qu", "que"},
    {"ro", "ron"}, {"ru", "rus"}, {"sa", "san"}, {"sd", "snd"}, {"si", "sin"}, {"sk", "slk"},
    {"sl", "slv"}, {"sq", "sqi"}, {"sr", "srp"}, {"su", "sun"}, {"sv", "swe"}, {"sw", "swa"},
    {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"}, {"th", "tha"}, {"ti", "tir"}, {"to", "ton"},
    {"tr", "tur"}, {"tt", "tat"}, {"ug", "uig"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"},
    {"vi", "vie"}, {"yi", "yid"}, {"yo", "yor"},
};

std::string environment_value(const char* name) {
  // getenv returns null for an unset variable, which a std::string must not be built from; unset
  // and empty variables look the same to the callers.
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

bool is_language_code(std::string_view code) {
  return (code.size() == 2 || code.size() == 3) &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A locale name, language[_TERRITORY][.codeset][@modifier], as a Tesseract code; empty
// when it names no known language ("C", "POSIX", anything malformed).
std::string tesseract_code(std::string_view locale) {
  std::string_view modifier;
  // The modifier is cut off first because it comes last in the name. "sr_RS.UTF-8@latin" leaves
  // "latin" here, then "sr_RS" once the codeset is gone, then "sr" and "rs", and ends as
  // "srp_latn".
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  locale = locale.substr(0, locale.find('.'));
  const std::size_t underscore = locale.find('_');
  const std::string language = lower_ascii(locale.substr(0, underscore));
  const std::string territory =
      underscore == std::string_view::npos ? "" : lower_ascii(locale.substr(underscore + 1));
  if (!is_language_code(language)) return "";
  // Chinese is told apart by territory, not by the table: "zh_TW" gives "chi_tra", while "zh_CN"
  // and a bare "zh" give "chi_sim".
  if (language == "zh")
    return territory == "tw" || territory == "hk" || territory == "mo" ? "chi_tra" : "chi_sim";
  // The two script variants must be tested before the table, which would answer "srp" and "uzb"
  // for them. The modifier is compared as written, without lowering its case.
  if (language == "sr" && modifier == "latin") return "srp_latn";
  if (language == "uz" && modifier == "cyrillic") return "uzb_cyrl";
  for (const auto& [iso, code] : kTesseractCodes)
    if (iso == language) return std::string(code);
  // A three-letter code passes through unchecked, so "fil_PH" gives "fil"; the search for its data
  // file decides later whether it counts. An unlisted two-letter code gives nothing.
  return language.size() == 3 ? language : "";
}

std::vector<std::string> user_locales(const LocaleEnvironment& environment) {
  std::vector<std::string> locales;
  std::string_view list = environment.language;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    locales.emplace_back(list.substr(0, colon));
    // Ends the loop after the last entry. An empty entry, as in "fr::en", is kept as an empty
    // name, which yields no code and is skipped later.
    list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
  }
  // Only the first non-empty variable counts, even when it names no language: with LC_ALL set to
  // "C", LANG is not consulted.
  for (const std::string* value :
       {&environment.lc_all, &environment.lc_messages, &environment.lang}) {
    if (value->empty()) continue;
    locales.push_back(*value);
    break;
  }
  return locales;
}

}  // namespace

LocaleEnvironment LocaleEnvironment::current() {
  return {environment_value("LANGUAGE"), environment_value("LC_ALL"),
          environment_value("LC_MESSAGES"), environment_value("LANG")};
}

std::filesystem::path tessdata_folder() {
  const std::string prefix = environment_value("TESSDATA_PREFIX");
  return prefix.empty() ? std::filesystem::path(ZEPHANE_TESSDATA_DIR)
                        : std::filesystem::path(prefix);
}

std::vector<std::string> ocr_languages(const std::filesystem::path& tessdata,
                                       const LocaleEnvironment& environment) {
  std::vector<std::string> candidates{"fra"};
  for (const std::string& locale : user_locales(environment))
    candidates.push_back(tesseract_code(locale));

  std::vector<std::string> languages;
  for (const std::string& code : candidates) {
    // Different locales can share a code, as "nb" and "nn" both give "nor"; the first occurrence
    // sets its place in the list.
    if (code.empty() || std::find(languages.begin(), languages.end(), code) != languages.end())
      continue;
    // With an error code the test does not throw: a file that cannot be examined counts as absent.
    std::error_code error;
    if (std::filesystem::is_regular_file(tessdata / (code + ".traineddata"), error))
      languages.push_back(code);
  }
  return languages;
}

}  // namespace zephane::pdf
