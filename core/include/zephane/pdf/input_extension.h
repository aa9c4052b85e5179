#pragma once

// Which Office or text family an input belongs to, decided by its extension alone.

#include <optional>
#include <string_view>

#include "zephane/office/document_kind.h"

namespace zephane::pdf {

// The kind named by `extension` (without the dot), compared exactly after full Unicode
// lower-casing: "DOCX" and "Docm" are Word, "TSV" is delimited; ".docx", "docx " and
// "pdf" have no kind. Pure; any thread.
std::optional<office::DocumentKind> document_kind_from_extension(std::string_view extension);

}  // namespace zephane::pdf
