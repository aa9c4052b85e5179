#pragma once

// Writing an XML part of a package back from its stored events, changing exactly what
// the caller asks for and the fixed author data, and nothing else: a part in which
// nothing changes comes out byte for byte as it was read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "office/writing/replacement_pattern.h"
#include "zephane/office/office_document.h"

namespace zephane::office {

// A sheet's name as read and its new name.
struct SheetRename {
  std::string old_name;
  std::string new_name;
  friend auto operator<=>(const SheetRename&, const SheetRename&) = default;
};

// The whole new content of a worksheet cell: a number in a `v` element, or a text as an
// inline string.
struct CellContent {
  enum class Kind : std::uint8_t { number, text };
  Kind kind = Kind::text;
  std::string text;
  friend bool operator==(const CellContent&, const CellContent&) = default;
};

// New unescaped texts of text events, by event index.
using NewTexts = std::unordered_map<std::uint64_t, std::string>;
// Start tags of worksheet cells that become inline-string cells, by event index.
using InlineCells = std::unordered_set<std::uint64_t>;
// Cells whose whole content is replaced, by their `r` attribute.
using CellContents = std::unordered_map<std::string, CellContent>;

// The bytes of `part` with: the new texts in place (the enclosing `t`, `delText` or
// `instrText` marked `xml:space="preserve"` when a new text begins or ends with white
// space); the author data of comments, revisions and people fixed to "Auteur" and "A";
// the listed cells retyped or rebuilt; sheet renames carried into the attributes that
// name a sheet and into formulas; and `replacements` applied to the cached values of
// charts and external links, pivot caches, filter criteria and formula string constants
// (a pivot cache is then refreshed on load). Never fails; pure; thread-safe.
std::string rewrite_xml_part(const XmlPart& part, const NewTexts& new_texts,
                             const InlineCells& inline_cells,
                             std::span<const SheetRename> sheet_renames,
                             const ReplacementPattern& replacements,
                             const CellContents& cell_contents);

// `text` with every match of the pattern that is not preceded or followed by a letter or
// digit replaced; none when nothing was replaced.
std::optional<std::string> replace_whole_words(const ReplacementPattern& replacements,
                                               std::string_view text);

// `text` with its references to renamed sheets changed, renames applied in list order:
// quoted references ('Old'!) everywhere, and unquoted ones (Old!) where the old name is
// made of letters, digits, "." and "_" only and does not continue a longer name.
std::string rename_sheet_references(std::string_view text,
                                    std::span<const SheetRename> sheet_renames);

// The new value of the attribute `key` of an element with local name `element` that
// names a sheet or holds a sheet reference, given its unescaped value; none when it does
// not change.
std::optional<std::string> sheet_attribute_value(std::span<const SheetRename> sheet_renames,
                                                 std::string_view element, std::string_view key,
                                                 std::string_view value);

}  // namespace zephane::office
