#pragma once

// New names for the sheets of a workbook whose names hold treated data.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/writing/paragraph_runs.h"
#include "office/writing/xml_part_rewrite.h"
#include "zephane/document/redaction.h"
#include "zephane/office/office_document.h"

namespace zephane::office {

// Whether a spreadsheet accepts `name` for a sheet: 1 to 31 characters, none of
// / ? * : \ [ ], and no leading apostrophe. Pure.
bool is_valid_sheet_name(std::string_view name);

// Whether two sheet names are the same for a spreadsheet, which ignores letter case. Pure.
bool same_sheet_name(std::string_view a, std::string_view b);

// "Onglet " and the sheet's position plus one, with " bis" appended while the label
// equals, regardless of case, the name of another sheet or one of `taken`, and another
// free number past the sheets once that grows beyond a valid name. Pure.
std::string sheet_label(std::size_t position, std::span<const SheetInfo> sheets,
                        std::span<const std::string> taken = {});

// The new name of the sheet at `position`, whose name block has the treated `ranges`:
// its label when masking; when pseudonymising, the name with the ranges replaced (applied
// from the last start, overlapping ones skipped), "[" and "]" removed and trimmed, or the
// label when that is no valid sheet name (empty, over 31 characters, one of / ? * : \,
// a leading apostrophe) or equals, regardless of case, another sheet's name or one of
// `taken`. Pure.
SheetRename sheet_rename(std::size_t position, std::span<const RangeReplacement> ranges,
                         std::span<const SheetInfo> sheets, document::ExportMode mode,
                         std::span<const std::string> taken = {});

// The renames of every treated sheet (by sheet position), in sheet order each new name
// kept apart from those given before it; sorted by old then new name, repeats dropped.
std::vector<SheetRename> sheet_renames(
    std::span<const SheetInfo> sheets,
    const std::unordered_map<std::size_t, std::vector<RangeReplacement>>& ranges_by_sheet,
    document::ExportMode mode);

// The content of "docProps/app.xml" with the sheet titles renamed: each ">old<", old
// escaped and then as it is, becomes ">new<" with new escaped.
std::string rename_sheet_titles(std::string_view app_properties,
                                std::span<const SheetRename> renames);

}  // namespace zephane::office
