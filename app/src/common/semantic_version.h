#pragma once

// A version as dot-separated numbers, with an optional pre-release part after "-" and an
// optional build part after "+".

#include <cstdint>
#include <string>
#include <string_view>

#include "zephane/result.h"

namespace zephane::app {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

// "0.6.0", "1.2.3-beta.1+20260105". Error: the text is not such a version.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

}  // namespace zephane::app
