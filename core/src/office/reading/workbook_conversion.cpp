/*
 * Converts an older or OpenDocument workbook to an xlsx package held in memory. The content of the
 * bytes, not a file name, chooses the reader; the sheets read are then written as package members.
 * A failure to read or write ends the conversion with its error, whereas cell records that could
 * not be read only add a warning to the result.
 */
#include "zephane/office/workbook_conversion.h"

#include <cstdio>
#include <optional>
#include <set>

#include "office/reading/compound_file.h"
#include "office/reading/ods_reader.h"
#include "office/reading/xls_reader.h"
#include "office/reading/xlsx_writer.h"
#include "office/writing/package_writer.h"

namespace zephane::office {

namespace {

Result<std::vector<WorkbookSheet>> read_workbook(std::string_view bytes) {
  if (is_compound_file(bytes)) return read_xls_workbook(bytes);
  // Any ZIP archive goes to the ODS reader, whatever it contains.
  if (is_zip_archive(bytes)) return read_ods_workbook(bytes);
  return fail(unreadable_workbook_message("format de classeur non reconnu"));
}

std::string record_type(std::uint16_t type) {
  // "0x" and four hexadecimal digits take 7 bytes with the final null, which is enough for any
  // 16-bit type.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", type);
  return text;
}

// The sheet's records that should have given a cell and could not be read, named by type.
std::optional<std::string> unread_records_warning(const WorkbookSheet& sheet) {
  if (sheet.unread_records.empty()) return std::nullopt;
  // The set names each type once, in ascending order, while the count below covers the records:
  // 0x0203, 0x0006, 0x0203 gives 3 records of types "0x0006, 0x0203".
  const std::set<std::uint16_t> types(sheet.unread_records.begin(), sheet.unread_records.end());
  std::string named;
  for (const std::uint16_t type : types) {
    if (!named.empty()) named += ", ";
    named += record_type(type);
  }
  const std::size_t count = sheet.unread_records.size();
  const std::string start = "Onglet « " + sheet.name + " » : " + std::to_string(count);
  if (count == 1) {
    return start + " enregistrement de cellule illisible (type " + named +
           ") n'a pas pu être lu : cette cellule n'est ni analysée ni gardée dans le fichier "
           "produit. Vérifiez-la dans le classeur d'origine.";
  }
  // The plural of "type" follows the number of distinct types, not of records.
  return start + " enregistrements de cellule illisibles (type" + (types.size() == 1 ? " " : "s ") +
         named +
         ") n'ont pas pu être lus : ces cellules ne sont ni analysées ni gardées dans le fichier "
         "produit. Vérifiez-les dans le classeur d'origine.";
}

}  // namespace

Result<ConvertedWorkbook> convert_workbook_to_xlsx(std::string_view workbook_bytes) {
  const auto sheets = read_workbook(workbook_bytes);
  if (!sheets) return fail(sheets.error());
  if (sheets->empty()) return fail(std::string(no_sheets_message));
  Result<std::string> package = write_package(xlsx_members(*sheets));
  if (!package) return fail(std::move(package).error());
  ConvertedWorkbook converted{std::move(*package), {}};
  for (const WorkbookSheet& sheet : *sheets) {
    // Warnings follow the order of the sheets, with at most one for each.
    if (auto warning = unread_records_warning(sheet)) converted.warnings.push_back(*warning);
  }
  return converted;
}

}  // namespace zephane::office
