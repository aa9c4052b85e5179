#pragma once

// The terms list that steers an analysis, and the readers of its options.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"

namespace zephane::detect {

using TermsList = std::vector<std::string>;

inline constexpr char term_separator = '\x1F';

struct UserTerm {
  Category category = Category::terme;
  std::string value;  // trimmed of Unicode white space
};

struct DateParts {
  bool birth_day = true;
  bool birth_month = true;
  bool birth_year = true;
  bool other_day = true;
  bool other_month = true;
  bool other_year = true;
  friend bool operator==(const DateParts&, const DateParts&) = default;
};

struct UserField {
  std::string label;
  std::string code;
  std::string mot;
  friend bool operator==(const UserField&, const UserField&) = default;
};

bool is_option_term(std::string_view term);
UserTerm parse_user_term(std::string_view term);
std::optional<std::string> option_value(const TermsList& terms, std::string_view key);
DateParts date_parts_option(const TermsList& terms);
std::vector<std::string> switched_off_codes(const TermsList& terms);

// The next user field defined from `position` on; `position` advances past the terms
// looked at. None at the end of the list.
std::optional<UserField> next_user_field(const TermsList& terms, std::size_t& position);

}  // namespace zephane::detect
