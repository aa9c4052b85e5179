#include "common/semantic_version.h"

#include <charconv>

namespace zephane::app {

namespace {

bool read_number(std::string_view text, std::uint64_t& number) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
  }
  const std::size_t first_dot = text.find('.');
  const std::size_t second_dot =
      first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
  if (second_dot == std::string_view::npos ||
      !read_number(text.substr(0, first_dot), version.major) ||
      !read_number(text.substr(first_dot + 1, second_dot - first_dot - 1), version.minor) ||
      !read_number(text.substr(second_dot + 1), version.patch)) {
    return fail("Version invalide : " + std::string(text));
  }
  return version;
}

}  // namespace zephane::app
