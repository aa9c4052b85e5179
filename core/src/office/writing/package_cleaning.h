#pragma once

// The hidden information of an Office package outside its text: document properties, the
// thumbnail, and the targets of links to other files.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "office/reading/zip_archive.h"
#include "office/writing/replacement_pattern.h"

namespace zephane::office {

// The core properties of every output: the namespaces and no property.
inline constexpr std::string_view empty_core_properties =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>";

// The target every link to another workbook gets.
inline constexpr std::string_view linked_workbook_target = "classeur-lie.xlsx";
// The target an attached document template gets.
inline constexpr std::string_view attached_template_target = "modele.dotx";

// The new content of `member` by its name, or none when it keeps its own bytes:
// - "docProps/core.xml": `empty_core_properties`;
// - "docProps/app.xml": without Company, Manager and HyperlinkBase, and every title of the
//   parts emptied except the names in `sheet_names`;
// - "docProps/custom.xml": every string property emptied;
// - "docProps/thumbnail…": one white pixel, PNG for a ".png" name, JPEG otherwise;
// - "xl/externalLinks/_rels/…": every external target `linked_workbook_target`;
// - any other ".rels": in the targets of external relationships, each text of `pairs` of
//   at least 4 characters, as it is and escaped, replaced byte for byte by its escaped
//   replacement, in the order of `pairs`; an attached template's target
//   `attached_template_target`.
// Texts that are not UTF-8 are read with U+FFFD in place of invalid bytes. Pure.
std::optional<std::string> cleaned_member(const ZipEntry& member,
                                          std::span<const ReplacementPair> pairs,
                                          std::span<const std::string> sheet_names);

}  // namespace zephane::office
