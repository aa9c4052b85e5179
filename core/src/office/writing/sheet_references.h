#pragma once

// Sheet renames prepared once for a whole part: their expressions are compiled when the
// renamer is made, not for every formula and attribute.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "office/writing/xml_part_rewrite.h"
#include "zephane/text/regex.h"

namespace zephane::office::detail {

class SheetReferenceRenamer {
 public:
  explicit SheetReferenceRenamer(std::span<const SheetRename> renames);

  bool empty() const { return steps_.empty(); }

  // `text` with its sheet references renamed, the renames applied in order.
  std::string rename_references(std::string_view text) const;

  // The new value of an attribute that names a sheet or holds a reference; none when it
  // does not change.
  std::optional<std::string> attribute_value(std::string_view element, std::string_view key,
                                             std::string_view value) const;

 private:
  struct Step {
    const SheetRename* rename = nullptr;
    std::string quoted_old;  // 'Old'!, apostrophes doubled
    std::string quoted_new;
    std::optional<text::Regex> unquoted;  // Old! not continuing a longer name
  };
  std::optional<std::string> exact_rename(std::string_view value) const;
  std::vector<Step> steps_;
};

}  // namespace zephane::office::detail
