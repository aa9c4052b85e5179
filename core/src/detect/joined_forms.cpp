#include "detect/joined_forms.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "detect/finding_order.h"
#include "detect/reasons.h"
#include "detect/words.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::detect {

namespace {

// A word of a link: its bytes in the text, its letters as match_key keeps them, and whether
// "+" or "%20" joins it to the word before.
struct LinkWord {
  std::size_t start, end;
  std::string key;
  bool joined;
};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The escape "%XY" at `at`, as its byte.
std::optional<char> escaped_byte(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != '%') return std::nullopt;
  const int high = hex_value(text[at + 1]), low = hex_value(text[at + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

// Characters that part the words of a link without joining them ("/", "?q=", "&").
bool parts_link_words(char c) {
  return c == '/' || c == '?' || c == '=' || c == '&' || c == '#' || c == ':' || c == ';' ||
         c == ',' || c == '(' || c == ')';
}

// The words of the token [start, end) of `text` (a run without white space).
std::vector<LinkWord> link_words(std::string_view text, std::size_t start, std::size_t end) {
  std::vector<LinkWord> words;
  std::string decoded;
  std::size_t word_start = start;
  bool joined = false, next_joined = false;
  const auto close = [&](std::size_t at) {
    if (!decoded.empty()) {
      std::string key = text::match_key(decoded);
      if (!key.empty()) words.push_back({word_start, at, std::move(key), joined});
    }
    decoded.clear();
    joined = next_joined;
    next_joined = false;
  };
  for (std::size_t at = start; at < end;) {
    const std::optional<char> byte = escaped_byte(text.substr(0, end), at);
    if (text[at] == '+' || (byte && *byte == ' ')) {
      next_joined = true;
      close(at);
      at += text[at] == '+' ? 1 : 3;
      word_start = at;
      continue;
    }
    if (parts_link_words(text[at])) {
      close(at);
      joined = false;
      ++at;
      word_start = at;
      continue;
    }
    decoded += byte ? *byte : text[at];
    at += byte ? 3 : 1;
  }
  close(end);
  return words;
}

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The first "+" or "%20" of `text` from `from`.
std::size_t next_join(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find_first_of("+%", from); at != std::string_view::npos;
       at = text.find_first_of("+%", at + 1)) {
    if (text[at] == '+' || text.substr(at, 3) == "%20") return at;
  }
  return std::string_view::npos;
}

// A value of two words or more and the match keys of its words.
struct Value {
  const Finding* finding;
  std::vector<std::string> keys;
};

Finding joined_finding(std::string_view text, std::size_t start, std::size_t end,
                       const Finding& value) {
  Finding finding;
  finding.text = std::string(text.substr(start, end - start));
  finding.reason = derived_reason(value.category, value.text);
  finding.key = value.key;
  finding.start = start;
  finding.end = end;
  finding.checked = value.checked;
  finding.category = value.category;
  return finding;
}

// The value's words joined one after the other in the link's words from `at`.
bool joined_at(const std::vector<LinkWord>& words, std::size_t at, const Value& value) {
  if (at + value.keys.size() > words.size()) return false;
  for (std::size_t k = 0; k < value.keys.size(); ++k) {
    if (words[at + k].key != value.keys[k] || (k > 0 && !words[at + k].joined)) return false;
  }
  return true;
}

}  // namespace

void add_joined_forms(std::string_view text, std::vector<Finding>& findings) {
  if (next_join(text, 0) == std::string_view::npos) return;
  // The values by the key of their first word, each looked for only where a link's word
  // opens it.
  std::vector<Value> values;
  for (const Finding& finding : findings) {
    Value value{&finding, {}};
    for (const Word& word : split_at_white_space(finding.text)) {
      std::string key = text::match_key(word.text);
      if (!key.empty()) value.keys.push_back(std::move(key));
    }
    if (value.keys.size() >= 2) values.push_back(std::move(value));
  }
  if (values.empty()) return;
  std::unordered_map<std::string_view, std::vector<const Value*>> opening;
  for (const Value& value : values) opening[value.keys.front()].push_back(&value);
  std::vector<Finding> added;
  for (std::size_t join = next_join(text, 0); join != std::string_view::npos;) {
    std::size_t start = join, end = join;
    while (start > 0 && !is_ascii_space(text[start - 1])) --start;
    while (end < text.size() && !is_ascii_space(text[end])) ++end;
    join = next_join(text, end);
    const std::vector<LinkWord> words = link_words(text, start, end);
    for (std::size_t at = 0; at < words.size(); ++at) {
      const auto candidates = opening.find(words[at].key);
      if (candidates == opening.end()) continue;
      for (const Value* value : candidates->second) {
        if (!joined_at(words, at, *value)) continue;
        const std::size_t last = at + value->keys.size() - 1;
        added.push_back(joined_finding(text, words[at].start, words[last].end, *value->finding));
        at = last;
        break;
      }
    }
  }
  // The whole form takes the place of the findings of its parts; one that a finding holds
  // in part (an e-mail written "prenom+nom@...") is that finding's already.
  const auto overlap = [](const Finding& a, const Finding& b) {
    return a.start < b.end && b.start < a.end;
  };
  const auto inside = [](const Finding& part, const Finding& whole) {
    return whole.start <= part.start && part.end <= whole.end;
  };
  std::erase_if(added, [&](const Finding& whole) {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& finding) {
      return overlap(finding, whole) && !inside(finding, whole);
    });
  });
  if (added.empty()) return;
  std::erase_if(findings, [&](const Finding& finding) {
    return std::any_of(added.begin(), added.end(),
                       [&](const Finding& whole) { return inside(finding, whole); });
  });
  for (Finding& finding : added) findings.push_back(std::move(finding));
  sort_by_start(findings);
}

}  // namespace zephane::detect
