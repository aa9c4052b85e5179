#pragma once

// The answers of `profils` and `types_documents`: the professions and the document types
// that the detection engine knows, built from its tables on every call.

#include <string>
#include <string_view>

namespace zephane::app {

// The profiles with their fields, in table order; each object's members in byte order.
std::string profiles_answer();

// The document-type domains with their types, in table order; members in byte order.
std::string document_types_answer();

// The words after which a field's value is found, shown to the user, from the field's
// keyword pattern: its first three alternatives cleaned of pattern syntax, the cleaned
// texts of at least two bytes kept once each, joined with ", ".
std::string keyword_words(std::string_view pattern);

}  // namespace zephane::app
