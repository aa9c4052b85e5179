#include <array>
#include <mutex>
#include <string>
#include <unordered_map>

#include "profiles/keywords_regex.h"
#include "zephane/profiles/profile.h"

namespace zephane::profiles {

namespace {

// "n°", "numéro", "réf." and the like, which announce a number.
constexpr std::string_view number_word =
    "(?:n[°º]|no\\.|num[ée]ro|r[ée]f\\.?|r[ée]f[ée]rence|identifiant|code)";
static_assert(number_word.size() == 73);

// Spaces, an optional colon and at most one line break, so that a match ends where the
// value begins, also when the value stands on the next line.
constexpr std::string_view separator = "[ ]*:?[ ]*(?:\\r?\\n[ ]*)?";
static_assert(separator.size() == 24);

// Both forms below hold their keywords whole, with a boundary before them (when asked for)
// or after a space or an apostrophe: keywords_regex relies on it to rule out a text.

// The keywords alone, optionally after a number word and "de", "d'", "du" or "des", and
// optionally followed by a number word.
std::string strong_pattern(std::string_view keywords, KeywordEdges edges) {
  // Without a boundary before the keywords, the number word keeps its own.
  std::string p = edges.boundary_before ? "(?i)\\b(?:" : "(?i)(?:\\b";
  p += number_word;
  p += "[ ]+(?:de[ ]+|d'|d’|du[ ]+|des[ ]+)?)?(?:";
  p += keywords;
  p += edges.boundary_after ? ")\\b" : ")";
  p += "(?:[ ]*,?[ ]*(?:compte[ ]+)?";
  p += number_word;
  p += ")?";
  p += separator;
  return p;
}

// A number word then the keywords, or the keywords then a number word; never the keywords
// alone.
std::string weak_pattern(std::string_view keywords, KeywordEdges edges) {
  std::string p = "(?i)(?:\\b";
  p += number_word;
  p += "[ ]+(?:de[ ]+(?:la[ ]+|l['’])?|d['’]|du[ ]+|des[ ]+)?(?:";
  p += keywords;
  p += edges.boundary_after ? ")\\b|" : ")|";
  p += edges.boundary_before ? "\\b(?:" : "(?:";
  p += keywords;
  p += ")[ ]*,?[ ]*";
  p += number_word;
  p += ")";
  p += separator;
  return p;
}

std::string cache_key(const ProfileField& field, KeywordEdges edges) {
  std::string key = field.strong ? "true" : "false";
  if (!edges.boundary_before) key += '<';
  if (!edges.boundary_after) key += '>';
  key += '|';
  key += field.keywords;
  return key;
}

struct FieldPatternCache {
  std::mutex lock;
  std::unordered_map<std::string, text::Regex> patterns;
};

// Never destroyed: analyses on other threads may still use the patterns at exit.
FieldPatternCache& field_pattern_cache() {
  static FieldPatternCache* const cache = new FieldPatternCache;
  return *cache;
}

// The pattern cached under `key`, compiled from `make_pattern()` on its first use.
template <typename MakePattern>
Result<const text::Regex*> cached_pattern(std::string key, MakePattern make_pattern) {
  FieldPatternCache& cache = field_pattern_cache();
  const std::lock_guard<std::mutex> guard(cache.lock);
  if (const auto found = cache.patterns.find(key); found != cache.patterns.end()) {
    return &found->second;
  }
  // Each pattern runs over every page of every document of its profession.
  Result<text::Regex> compiled = text::Regex::compile(make_pattern(), text::StartPlaces::derived);
  if (!compiled) return fail(std::move(compiled.error()));
  const auto stored = cache.patterns.emplace(std::move(key), std::move(*compiled)).first;
  return &stored->second;
}

constexpr std::string_view court_pattern =
    R"re((?i:\b(?:conseil[ ]+de[ ]+prud['’]?hommes|tribunal[ ]+(?:judiciaire|de[ ]+commerce|administratif|correctionnel|de[ ]+police|de[ ]+proximit[ée]|pour[ ]+enfants)|cour[ ]+d['’][ ]*appel|cour[ ]+administrative[ ]+d['’][ ]*appel|cour[ ]+d['’][ ]*assises|juge[ ]+aux[ ]+affaires[ ]+familiales|barreau)[ ]+(?:de|d['’]|du))[ ]*([A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ][a-zàâäçéèêëîïôöùûüÿA-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ'’\-]+(?:[ ](?:sur|sous|en)[ ][A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ][a-zàâäçéèêëîïôöùûüÿA-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ'’\-]+)?))re";
static_assert(court_pattern.size() == 590);

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `word` (ASCII lower case) stands at `at` as the caseless pattern reads it, each
// letter in either case and "s" also as "ſ": no other character matches these letters
// caselessly. On success, `at` is moved past the word.
bool caseless_word_at(std::string_view subject, std::size_t& at, std::string_view word) {
  constexpr std::string_view long_s = "\xC5\xBF";
  std::size_t i = at;
  for (const char letter : word) {
    if (i < subject.size() && ascii_lower(subject[i]) == letter) {
      ++i;
    } else if (letter == 's' && subject.substr(i, long_s.size()) == long_s) {
      i += long_s.size();
    } else {
      return false;
    }
  }
  at = i;
  return true;
}

// Every court name of the pattern begins with one of these words, then spaces, then a word
// beginning with one of these letters; most places with the first letters fail this.
bool may_start_court(std::string_view subject, std::size_t at) {
  struct Head {
    std::string_view word;
    std::string_view next_initials;
  };
  static constexpr std::array<Head, 5> heads{
      {{"conseil", "d"}, {"tribunal", "jdacp"}, {"cour", "da"}, {"juge", "a"}, {"barreau", "d"}}};
  for (const Head& head : heads) {
    std::size_t end = at;
    if (!caseless_word_at(subject, end, head.word)) continue;
    const std::size_t spaces_start = end;
    while (end < subject.size() && subject[end] == ' ') ++end;
    if (end == spaces_start || end == subject.size()) continue;
    if (head.next_initials.find(ascii_lower(subject[end])) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

Result<const text::Regex*> profile_field_regex(const ProfileField& field, KeywordEdges edges) {
  const Result<const text::Regex*> pattern = cached_pattern(cache_key(field, edges), [&] {
    return field.strong ? strong_pattern(field.keywords, edges)
                        : weak_pattern(field.keywords, edges);
  });
  if (!pattern) return fail("Erreur interne : motif de champ invalide. " + pattern.error());
  return pattern;
}

Result<const text::Regex*> keywords_regex(std::string_view keywords, bool boundary_before) {
  // Apart from the field patterns' keys, which begin with "true" or "false".
  std::string key = boundary_before ? "|" : "<|";
  key += keywords;
  return cached_pattern(std::move(key), [&] {
    // The field patterns put the keywords after a word boundary, a space or an apostrophe,
    // so keywords that begin with a word character stand at a boundary: the search then
    // leaves out the places inside words, most of a text.
    std::string pattern = boundary_before ? "(?i)(?:\\b|(?=\\W|\\z))(?:" : "(?i)(?:";
    pattern += keywords;
    pattern += ')';
    return pattern;
  });
}

const text::Regex& build_court_regex() {
  static const text::Regex* const court = new text::Regex(
      text::Regex::compile_fixed(court_pattern, text::StartPlaces::derived, may_start_court));
  return *court;
}

}  // namespace zephane::profiles
