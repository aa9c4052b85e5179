/*
 * Turns the workbook model into the members of an .xlsx package, building the XML as plain
 * strings. For each sheet, xlsx_members adds a worksheet along with the content type, sheet entry
 * and relationship that lead to it; worksheet groups the cells into rows, and append_cell writes
 * each one by the type of its value. Texts are written inside their cells, so there is no shared
 * strings member. Cells must arrive in row-major order.
 */
#include "office/reading/xlsx_writer.h"

#include <array>
#include <charconv>
#include <cmath>

#include "zephane/office/workbook_conversion.h"
#include "zephane/office/xml_events.h"
#include "zephane/text/unicode.h"

namespace zephane::office {

namespace {

constexpr std::string_view declaration =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
// The leading space lets this follow an element name directly.
constexpr std::string_view spreadsheet_namespaces =
    R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
constexpr std::string_view relationships_open =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
constexpr std::string_view relationship_types =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Cells name their style by its place in cellXfs: 0 is the general format and 1 the date format,
// which append_cell asks for with s="1". Adding an entry before the second would change how dates
// show.
constexpr std::string_view styles_member =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border/></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(</cellXfs></styleSheet>)";

// The arguments go in unescaped, so they must hold no XML special characters; callers pass fixed
// texts and sheet numbers.
std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(relationship_types) +
         std::string(type) + "\" Target=\"" + std::string(target) + "\"/>";
}

bool is_xml_char(char32_t c) {
  // XML 1.0 bars the other control characters even as character references, so escaping could not
  // keep them.
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

// "DD/MM/YYYY" of the date an ISO text begins with, or none.
std::optional<std::string> day_month_year_of_iso(std::string_view iso) {
  // The size test comes first, as the positions read below go up to 9. "2024-03-15T10:30:00" gives
  // "15/03/2024": what follows the tenth character is ignored, and a month of 13 still passes,
  // since only the shape is checked.
  if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return std::nullopt;
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (iso[at] < '0' || iso[at] > '9') return std::nullopt;
  }
  return std::string(iso.substr(8, 2)) + "/" + std::string(iso.substr(5, 2)) + "/" +
         std::string(iso.substr(0, 4));
}

// A number as a value element can hold it; not-a-number and infinities have no such text
// and are kept as the error a spreadsheet shows for them.
std::optional<std::string> number_value(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return shortest_decimal(value);
}

// `attributes` is empty or starts with its own space; neither it nor `value` is escaped here.
void append_value_cell(std::string& out, const std::string& reference, std::string_view attributes,
                       std::string_view value) {
  out += "<c r=\"" + reference + "\"" + std::string(attributes) + "><v>" + std::string(value) +
         "</v></c>";
}

void append_text_cell(std::string& out, const std::string& reference, std::string_view text) {
  // Without xml:space="preserve", a reader may drop the blanks at either end of the text.
  out += "<c r=\"" + reference + R"(" t="inlineStr"><is><t xml:space="preserve">)" +
         xml_escape(xml_safe_text(text)) + "</t></is></c>";
}

void append_cell(std::string& out, const WorkbookCell& cell) {
  // Positions count from 0 and references from 1: row 0, column 27 is "AB1".
  const std::string reference = column_letters(cell.column) + std::to_string(cell.row + 1);
  const auto number_cell = [&](double number, std::string_view attributes) {
    if (const auto value = number_value(number)) {
      append_value_cell(out, reference, attributes, *value);
    } else {
      append_text_cell(out, reference, "#NUM!");
    }
  };
  if (const auto* integer = std::get_if<std::int64_t>(&cell.value)) {
    // Written straight from the integer, as a detour through double would lose digits beyond 2^53.
    append_value_cell(out, reference, "", std::to_string(*integer));
  } else if (const auto* number = std::get_if<double>(&cell.value)) {
    number_cell(*number, "");
  } else if (const auto* boolean = std::get_if<bool>(&cell.value)) {
    append_value_cell(out, reference, " t=\"b\"", *boolean ? "1" : "0");
  } else if (const auto* date = std::get_if<DateSerial>(&cell.value)) {
    number_cell(date->serial, " s=\"1\"");
  } else if (const auto* iso = std::get_if<IsoDateText>(&cell.value)) {
    const auto day_month_year = day_month_year_of_iso(iso->text);
    // The date becomes a styled serial only if both steps succeed; otherwise the ISO text is
    // written as it stands.
    const auto serial = day_month_year ? cell_text_to_value(*day_month_year, true) : std::nullopt;
    if (serial) {
      append_value_cell(out, reference, " s=\"1\"", *serial);
    } else {
      append_text_cell(out, reference, iso->text);
    }
  } else {
    append_text_cell(out, reference, std::get<std::string>(cell.value));
  }
}

std::string worksheet(const WorkbookSheet& sheet) {
  std::string out(declaration);
  out += "<worksheet" + std::string(spreadsheet_namespaces) + "><sheetData>";
  // The inner loop does the advancing, and takes at least the cell that gave `row`, so the outer
  // loop ends. Cells in rows 0, 0, 2 give two row elements, numbered 1 and 3; out of order, a row
  // would be opened twice.
  for (std::size_t at = 0; at < sheet.cells.size();) {
    const std::uint32_t row = sheet.cells[at].row;
    out += "<row r=\"" + std::to_string(std::uint64_t{row} + 1) + "\">";
    for (; at < sheet.cells.size() && sheet.cells[at].row == row; ++at) {
      append_cell(out, sheet.cells[at]);
    }
    out += "</row>";
  }
  out += "</sheetData></worksheet>";
  return out;
}

}  // namespace

std::string xml_safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const text::DecodedChar decoded = text::decode_at(text, at);
    if (is_xml_char(decoded.code_point)) text::append_utf8(out, decoded.code_point);
    // Moves past the bytes of a dropped character too.
    at += decoded.length;
  }
  return out;
}

std::string column_letters(std::uint32_t column) {
  std::string letters;
  // Letters count from A = 1 with no zero digit, hence the n - 1 in both places. Column 701 starts
  // at n = 702: 701 % 26 = 25 gives Z, then n = 26 gives Z again, so "ZZ"; column 702 is "AAA".
  // The 64-bit n keeps the + 1 from wrapping.
  for (std::uint64_t n = std::uint64_t{column} + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

std::string shortest_decimal(double value) {
  if (value == 0) return "0";  // minus zero too
  // Fixed notation writes no exponent, so the largest doubles take 309 digits and the smallest
  // well over 300 decimals; 400 characters hold them all. The value must be finite, which
  // number_value checks, or the text would be "inf" or "nan".
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

std::vector<ZipEntry> xlsx_members(const std::vector<WorkbookSheet>& sheets) {
  std::string content_types(declaration);
  content_types +=
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)";
  std::string workbook(declaration);
  workbook += "<workbook" + std::string(spreadsheet_namespaces) + "><sheets>";
  std::string workbook_relationships(declaration);
  workbook_relationships += relationships_open;

  std::vector<ZipEntry> worksheets;
  for (std::size_t index = 0; index < sheets.size(); ++index) {
    // The same number makes the member name, the sheetId and the relationship id, which must
    // agree: the second sheet is sheet2.xml, 2 and rId2.
    const std::string n = std::to_string(index + 1);
    // Relative to xl/, as the workbook's relationships need; the member name and the content type
    // add the folder.
    const std::string target = "worksheets/sheet" + n + ".xml";
    worksheets.push_back({"xl/" + target, worksheet(sheets[index])});
    content_types += "<Override PartName=\"/xl/" + target +
                     "\" ContentType=\"application/vnd.openxmlformats-officedocument."
                     "spreadsheetml.worksheet+xml\"/>";
    workbook += "<sheet name=\"" + xml_escape(xml_safe_text(sheets[index].name)) + "\" sheetId=\"" +
                n + "\"" + (sheets[index].hidden ? " state=\"hidden\"" : "") + " r:id=\"rId" + n +
                "\"/>";
    workbook_relationships += relationship("rId" + n, "worksheet", target);
  }
  content_types += "</Types>";
  workbook += "</sheets></workbook>";
  // The letter in "rIdS" keeps it apart from the numbered ids of the sheets.
  workbook_relationships += relationship("rIdS", "styles", "styles.xml") + "</Relationships>";
  std::string package_relationships(declaration);
  package_relationships += std::string(relationships_open) +
                           relationship("rId1", "officeDocument", "xl/workbook.xml") +
                           "</Relationships>";

  std::vector<ZipEntry> members{
      {"[Content_Types].xml", std::move(content_types)},
      {"_rels/.rels", std::move(package_relationships)},
      {"xl/workbook.xml", std::move(workbook)},
      {"xl/_rels/workbook.xml.rels", std::move(workbook_relationships)},
      {"xl/styles.xml", std::string(declaration) + std::string(styles_member)},
  };
  // Moved, so that large worksheet texts are not copied.
  members.insert(members.end(), std::make_move_iterator(worksheets.begin()),
                 std::make_move_iterator(worksheets.end()));
  return members;
}

}  // namespace zephane::office
