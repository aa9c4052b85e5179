#pragma once

// The compiled-in document types, grouped into domains.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/detect/detect.h"
#include "zephane/detect/terms.h"

namespace zephane::doctypes {

struct DocType {
  std::string_view key;      // unique over all domains; the value of the `doctype` option
  std::string_view label;    // French name
  std::string_view profile;  // key of the default profile; empty when the type has none
  bool dates_all = false;    // every date of such a document is treated by default
  std::vector<std::string_view> keywords;  // key phrases, folded
  std::string_view summary;                // what is masked and what stays readable
};

struct DocDomain {
  std::string_view key;
  std::string_view label;
  std::vector<DocType> types;
};

// The 10 domains with their 35 types, in table order (which breaks ties). Constant; any
// thread.
std::span<const DocDomain> domains();

struct DocTypeEntry {
  const DocDomain* domain;
  const DocType* type;
};

// The type whose key is exactly `key` (case-sensitive), with its domain; none for any
// other text, "auto" included.
std::optional<DocTypeEntry> doctype_by_key(std::string_view key);

// The type named by the `doctype` option of `terms`, or null when the option is absent or
// names no type.
const DocType* doctype_option(const detect::TermsList& terms);

// What the type named by the `doctype` option of `terms` decides for detection; the
// defaults when the option names no type.
detect::TypeDefaults type_defaults(const detect::TermsList& terms);

}  // namespace zephane::doctypes
