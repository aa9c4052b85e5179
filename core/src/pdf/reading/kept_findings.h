#pragma once

// What the fixed rules found on each page of a document, kept from the first pass over the
// pages to each page's detection.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zephane/detect/detect.h"

namespace zephane::pdf {

// The findings packed page by page in about a tenth of their memory: a finding's text is
// the slice of its page's text that it spans, and its reason one of the few the rules give.
class KeptFindings {
 public:
  // Keeps the findings of the next page, whose text is `text`.
  void add(const detect::FixedFindings& fixed, std::string_view text);
  // The findings of page `page` (counted from 0 in the order added) as they were given, from
  // the same text; the page's memory is given back.
  detect::FixedFindings take(std::size_t page, std::string_view text);

 private:
  std::uint32_t reason_number(const std::string& reason);

  std::unordered_map<std::string, std::uint32_t> reason_numbers_;
  std::vector<const std::string*> reasons_;  // keys of reason_numbers_ by number
  std::vector<std::string> pages_;
};

}  // namespace zephane::pdf
