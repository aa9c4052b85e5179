#include "common/json_spans.h"

#include <charconv>
#include <cstring>
#include <string>

namespace zephane::app {

namespace {

constexpr std::size_t none = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// Past the string that starts with the quote at `at`.
std::size_t string_end(std::string_view text, std::size_t at) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + at + 1;
  while (p < end) {
    const auto* quote =
        static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
    if (quote == nullptr) return none;
    // The quote ends the string unless an odd run of backslashes escapes it.
    const char* back = quote;
    while (back > p && back[-1] == '\\') --back;
    if ((quote - back) % 2 == 0) return static_cast<std::size_t>(quote - begin) + 1;
    p = quote + 1;
  }
  return none;
}

bool is_scalar_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' || c == '.' ||
         c == 'E';
}

// Past the object or array that starts at `at`, its brackets matched.
std::size_t container_end(std::string_view text, std::size_t at) {
  std::string closers;
  for (std::size_t i = at; i < text.size(); ++i) {
    switch (const char c = text[i]) {
      case '"':
        i = string_end(text, i);
        if (i == none) return none;
        --i;
        break;
      case '{':
      case '[':
        closers.push_back(c == '{' ? '}' : ']');
        break;
      case '}':
      case ']':
        if (closers.empty() || closers.back() != c) return none;
        closers.pop_back();
        if (closers.empty()) return i + 1;
        break;
      default:
        break;
    }
  }
  return none;
}

// Past the value that starts at `at`, white space not skipped.
std::size_t value_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return none;
  const char c = text[at];
  if (c == '"') return string_end(text, at);
  if (c == '{' || c == '[') return container_end(text, at);
  std::size_t end = at;
  while (end < text.size() && is_scalar_char(text[end])) ++end;
  return end == at ? none : end;
}

// Calls `visit(key, value)` for each member of the object, or `visit(value)` for each
// element of the array, until it answers false; false when the text is not such a value.
template <bool object, typename Visit>
bool walk(std::string_view text, Visit visit) {
  constexpr char open = object ? '{' : '[';
  constexpr char close = object ? '}' : ']';
  std::size_t at = skip_space(text, 0);
  if (at >= text.size() || text[at] != open) return false;
  at = skip_space(text, at + 1);
  if (at < text.size() && text[at] == close) return skip_space(text, at + 1) == text.size();
  while (at < text.size()) {
    std::string_view key;
    if constexpr (object) {
      const std::size_t key_end = text[at] == '"' ? string_end(text, at) : none;
      if (key_end == none) return false;
      key = text.substr(at + 1, key_end - at - 2);
      at = skip_space(text, key_end);
      if (at >= text.size() || text[at] != ':') return false;
      at = skip_space(text, at + 1);
    }
    const std::size_t end = value_end(text, at);
    if (end == none) return false;
    const std::string_view value = text.substr(at, end - at);
    bool more = true;
    if constexpr (object) {
      more = visit(key, value);
    } else {
      more = visit(value);
    }
    if (!more) return true;
    at = skip_space(text, end);
    if (at >= text.size()) return false;
    if (text[at] == close) return skip_space(text, at + 1) == text.size();
    if (text[at] != ',') return false;
    at = skip_space(text, at + 1);
  }
  return false;
}

}  // namespace

std::optional<std::string_view> json_value(std::string_view text) {
  const std::size_t at = skip_space(text, 0);
  const std::size_t end = value_end(text, at);
  if (end == none || skip_space(text, end) != text.size()) return std::nullopt;
  return text.substr(at, end - at);
}

std::optional<std::vector<JsonMember>> json_members(std::string_view object) {
  std::vector<JsonMember> members;
  const bool read = walk<true>(object, [&](std::string_view key, std::string_view value) {
    members.push_back({key, value});
    return true;
  });
  if (!read) return std::nullopt;
  return members;
}

std::optional<std::vector<std::string_view>> json_elements(std::string_view array) {
  std::vector<std::string_view> elements;
  const bool read = walk<false>(array, [&](std::string_view element) {
    elements.push_back(element);
    return true;
  });
  if (!read) return std::nullopt;
  return elements;
}

std::optional<std::string_view> json_member(std::string_view object, std::string_view key) {
  std::optional<std::string_view> found;
  walk<true>(object, [&](std::string_view name, std::string_view value) {
    if (name == key) found = value;
    return !found;
  });
  return found;
}

std::optional<long long> json_integer(std::string_view value) {
  long long number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

}  // namespace zephane::app
