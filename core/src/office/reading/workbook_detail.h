#pragma once

// Private pieces of the workbook reading: the steps that the reader runs after parsing
// all parts of an Excel package, and what they share with the public cell readers.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/office/office_document.h"

namespace zephane::office::detail {

// The sheets in workbook order, each tied to its worksheet part when its relationship
// resolves to a parsed part, and missing when it names no member of the package.
std::vector<SheetInfo> read_sheet_list(std::span<const ZipEntry> entries,
                                       std::span<const XmlPart> parts);

// The sheets (their places in `sheets`) whose cells point into a table of shared strings
// that the package lacks.
std::vector<std::uint64_t> sheets_without_shared_strings(std::span<const XmlPart> parts,
                                                         std::span<const SheetInfo> sheets);

// Appends one paragraph for each cell of type "str" with a text: a formula's cached result,
// or a string written in the cell as many exporters write plain text.
void string_cell_paragraphs(std::span<const XmlPart> parts, std::span<const SheetInfo> sheets,
                            std::vector<Paragraph>& paragraphs);

// Appends one paragraph, holding the number as displayed, for each number below the
// header of a column that the column rules mark as sensitive.
void sensitive_number_paragraphs(std::span<const ZipEntry> entries, std::span<const XmlPart> parts,
                                 std::span<const SheetInfo> sheets,
                                 std::vector<Paragraph>& paragraphs);

// The bytes of the texts that the string cells of the worksheets show, each cell counting
// its text whole (a shared string as many times as cells show it); the count stops once
// it is past `limit`.
std::uint64_t cell_text_bytes(std::span<const XmlPart> parts, std::span<const Paragraph> paragraphs,
                              std::span<const SheetInfo> sheets, std::uint64_t limit);

// The events of a member, up to its first XML error if it has one.
std::vector<XmlEvent> lenient_events(const ZipEntry& entry);

// The first member named exactly `name`, or none.
const ZipEntry* find_entry(std::span<const ZipEntry> entries, std::string_view name);

// An optional "+" and one or more digits whose value is at most `max`; anything else
// (empty, a minus sign, a blank, an overflow) is none.
std::optional<std::uint64_t> read_unsigned(std::string_view text, std::uint64_t max);

// 1 when a number format code shows a date or a time, 0 otherwise.
std::uint8_t format_code_kind(std::string_view code);

// Whether a built-in number format (one without a format code of its own) is a date or
// time format.
bool is_builtin_date_format(std::uint64_t id);

}  // namespace zephane::office::detail
