#include "updates/version_order.h"

#include <algorithm>
#include <charconv>

#include "common/identity.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

namespace {

std::uint64_t piece_number(std::string_view piece) {
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty() || !std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
  return error == std::errc() && end == piece.data() + piece.size() ? number : 0;
}

}  // namespace

std::vector<std::uint64_t> parse_version(std::string_view text) {
  text = text::trim_white_space(text);
  while (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
  std::vector<std::uint64_t> numbers;
  while (true) {
    const std::size_t separator = text.find_first_of(".-");
    numbers.push_back(piece_number(text.substr(0, separator)));
    if (separator == std::string_view::npos) return numbers;
    text.remove_prefix(separator + 1);
  }
}

bool is_newer_version(std::string_view text) {
  const std::vector<std::uint64_t> offered = parse_version(text);
  const std::vector<std::uint64_t> installed = parse_version(version_text);
  const std::size_t length = std::max(offered.size(), installed.size());
  for (std::size_t position = 0; position < length; ++position) {
    const std::uint64_t a = position < offered.size() ? offered[position] : 0;
    const std::uint64_t b = position < installed.size() ? installed[position] : 0;
    if (a != b) return a > b;
  }
  return false;
}

}  // namespace zephane::app
