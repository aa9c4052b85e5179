#include <array>
#include <string>
#include <utility>

#include "zephane/intake/intake.h"
#include "zephane/text/unicode.h"

namespace zephane::intake {

namespace {

using document::DocumentKind;

constexpr std::array<std::pair<std::string_view, DocumentKind>, 14> kind_by_extension{{
    {"docx", DocumentKind::word},
    {"docm", DocumentKind::word},
    {"xlsx", DocumentKind::excel},
    {"xlsm", DocumentKind::excel},
    {"pptx", DocumentKind::powerpoint},
    {"pptm", DocumentKind::powerpoint},
    {"txt", DocumentKind::text},
    {"md", DocumentKind::text},
    {"xml", DocumentKind::text},
    {"htm", DocumentKind::text},
    {"html", DocumentKind::text},
    {"json", DocumentKind::text},
    {"csv", DocumentKind::delimited},
    {"tsv", DocumentKind::delimited},
}};

}  // namespace

std::optional<DocumentKind> document_kind_from_extension(std::string_view extension) {
  const std::string lowered = text::to_lower_full(extension);
  for (const auto& [name, kind] : kind_by_extension) {
    if (name == lowered) return kind;
  }
  return std::nullopt;
}

}  // namespace zephane::intake
