#pragma once

// One detection produced by the engine in one text, and the single gate through
// which every rule adds one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/category.h"

namespace zephane::detect {

struct Finding {
  std::string text;    // the slice [start, end) of the analysed text
  std::string reason;  // French explanation shown to the user
  std::string key;     // entity key: prefix, ":" and the normalised value
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool checked = true;  // treated by default
  Category category = Category::terme;

  friend bool operator==(const Finding&, const Finding&) = default;
};

// Tidies the span [start, end) of `text`, applies the person-name cut, builds the entity
// key and appends zero or one finding to `findings`.
void push_finding(std::vector<Finding>& findings, std::string_view text, std::uint64_t start,
                  std::uint64_t end, Category category, std::string_view reason);

// The normalised value of an entity key for `category` (telephone digits, else match_key).
std::string normalised_value(Category category, std::string_view span);

}  // namespace zephane::detect
