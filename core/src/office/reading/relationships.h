#pragma once

// The relationships of a package's main parts: which member each of their ids names, and
// what the package lists but lacks.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zephane/office/office_document.h"

namespace zephane::office::detail {

// The member each relationship of `relationships` (such as "xl/_rels/workbook.xml.rels")
// names, by id. A target is taken from `folder` ("xl/"), or from the package's root when it
// begins with "/"; one that begins with "../" stays as written, so it names no member.
std::unordered_map<std::string, std::string> relationship_paths(std::span<const ZipEntry> entries,
                                                                std::string_view relationships,
                                                                std::string_view folder);

// The relationship id of a tag that names a part, its prefixed "id" attribute (r:id); a
// plain "id" does not count.
std::optional<std::string> relationship_id(const XmlEvent& tag);

// The places (from 1) of the slides that the presentation lists and the package lacks.
std::vector<std::uint32_t> missing_slides(std::span<const ZipEntry> entries);

}  // namespace zephane::office::detail
