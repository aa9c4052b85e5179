/*
 * Builds two JSON lists from the engine's profile and document-type tables, and turns keyword
 * patterns into readable words for the first. A pattern is cut at its bars, each piece is stripped
 * of syntax, and its white space is collapsed last because stripping can leave spaces side by side
 * or at the ends. Text is walked by code point with the original bytes kept beside each value, so
 * accented letters are copied whole. No state is kept between calls.
 */
#include "references/reference_lists.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/json_text.h"
#include "zephane/doctypes/doctype.h"
#include "zephane/profiles/profile.h"

namespace zephane::app {

namespace {

constexpr std::size_t pieces_used = 3;

struct CodePoint {
  UChar32 value;
  std::string_view bytes;
};

// The views point into `text`, which must outlive the result.
std::vector<CodePoint> code_points(std::string_view text) {
  std::vector<CodePoint> points;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    const std::int32_t start = offset;
    UChar32 value = 0;
    // U8_NEXT moves `offset` past what it read and gives a negative value for an ill-formed
    // sequence. Such a value matches no syntax character, so its bytes are copied like ordinary
    // text, and json_text replaces them when the answer is written.
    U8_NEXT(data, offset, length, value);
    points.push_back({value, text.substr(static_cast<std::size_t>(start),
                                         static_cast<std::size_t>(offset - start))});
  }
  return points;
}

// The piece with the pattern's syntax taken out.
std::string cleaned_piece(std::string_view piece) {
  const std::vector<CodePoint> points = code_points(piece);
  std::string text;
  std::size_t i = 0;
  const auto is = [&](std::size_t at, UChar32 c) {
    return at < points.size() && points[at].value == c;
  };
  while (i < points.size()) {
    const UChar32 c = points[i].value;
    // These marks are dropped alone and what they applied to stays: "noms?" gives "noms".
    if (c == '$' || c == ')' || c == '*' || c == '+' || c == '?' || c == '^' || c == '{' ||
        c == '}') {
      ++i;
    } else if (c == '(') {
      ++i;
      // "(?:" goes as a unit, while a plain "(" loses only itself: both "(?:nom)" and "(nom)" give
      // "nom".
      if (is(i, '?')) {
        ++i;
        if (is(i, ':')) ++i;
      }
    } else if (c == '[') {
      // A class is shown by its first character other than "^": "[eé]" gives "e", and an empty
      // class gives nothing. Without a closing bracket it runs to the end of the piece, and the
      // step past `end` then stops the loop.
      std::size_t end = i + 1;
      while (end < points.size() && points[end].value != ']') ++end;
      for (std::size_t k = i + 1; k < end; ++k) {
        if (points[k].value != '^') {
          text += points[k].bytes;
          break;
        }
      }
      i = end + 1;
    } else if (c == '\\') {
      // An escaped letter, as in "\b", is taken for an operator and vanishes with its backslash.
      // Another escaped character stands for itself, so "\." gives ".", and a backslash at the
      // very end gives nothing.
      if (i + 1 < points.size() && !u_hasBinaryProperty(points[i + 1].value, UCHAR_ALPHABETIC)) {
        text += points[i + 1].bytes;
      }
      i += 2;
    } else {
      text += points[i].bytes;
      ++i;
    }
  }
  return text;
}

// Runs of white space become one space; none is left at either end.
std::string collapsed_white_space(std::string_view text) {
  std::string collapsed;
  bool space_pending = false;
  for (const CodePoint& point : code_points(text)) {
    if (u_isUWhiteSpace(point.value)) {
      // Only noted here and written once more text follows, so neither end of the result gets a
      // space.
      space_pending = !collapsed.empty();
      continue;
    }
    if (space_pending) collapsed += ' ';
    space_pending = false;
    collapsed += point.bytes;
  }
  return collapsed;
}

}  // namespace

std::string keyword_words(std::string_view pattern) {
  std::vector<std::string> kept;
  std::size_t start = 0;
  // Bars inside groups cut too: "(?:nom|prénom)" becomes "(?:nom" and "prénom)", each cleaned on
  // its own. A piece that is not kept still uses up one of the three: "nom|nom|né|lieu" gives
  // "nom, né".
  for (std::size_t piece = 0; piece < pieces_used && start <= pattern.size(); ++piece) {
    const std::size_t bar = pattern.find('|', start);
    const std::size_t end = bar == std::string_view::npos ? pattern.size() : bar;
    const std::string words =
        collapsed_white_space(cleaned_piece(pattern.substr(start, end - start)));
    // The size is in bytes: "n" is dropped, but "é", two bytes long, is kept.
    if (words.size() >= 2 && std::find(kept.begin(), kept.end(), words) == kept.end()) {
      kept.push_back(words);
    }
    // Without a bar this lands past the pattern's size and ends the loop.
    start = end + 1;
  }
  std::string joined;
  for (const std::string& words : kept) {
    if (!joined.empty()) joined += ", ";
    joined += words;
  }
  return joined;
}

std::string profiles_answer() {
  nlohmann::json answer = nlohmann::json::array();
  for (const profiles::Profile& profile : profiles::profiles()) {
    nlohmann::json fields = nlohmann::json::array();
    for (const profiles::ProfileField& field : profile.fields) {
      // A braced list made only of pairs that begin with a string becomes a JSON object.
      fields.push_back(
          {{"code", field.code}, {"label", field.label}, {"mots", keyword_words(field.keywords)}});
    }
    // In "term", the separator U+001F stands between the fixed word and the profile's key; the
    // JSON text carries it escaped.
    answer.push_back({{"fields", std::move(fields)},
                      {"id", profile.key},
                      {"label", profile.label},
                      {"summary", profile.summary},
                      {"term", "profil\x1f" + std::string(profile.key)}});
  }
  return json_text(answer);
}

std::string document_types_answer() {
  nlohmann::json answer = nlohmann::json::array();
  for (const doctypes::DocDomain& domain : doctypes::domains()) {
    nlohmann::json subtypes = nlohmann::json::array();
    for (const doctypes::DocType& type : domain.types) {
      // A type without a profile gives null instead of an empty string.
      subtypes.push_back({{"dates_all", type.dates_all},
                          {"id", type.key},
                          {"label", type.label},
                          {"profile", type.profile.empty() ? nlohmann::json(nullptr)
                                                           : nlohmann::json(type.profile)},
                          {"summary", type.summary}});
    }
    answer.push_back(
        {{"id", domain.key}, {"label", domain.label}, {"subtypes", std::move(subtypes)}});
  }
  return json_text(answer);
}

}  // namespace zephane::app
