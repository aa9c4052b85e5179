#pragma once

// Legacy Excel workbooks written record by record, as old or uncommon writers write them:
// the workbook stream's records, a sheet's cell records, and the compound file around the
// stream under the name the writer gives it.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "office/reading/compound_file.h"

namespace zephane::office::testing {

inline std::string le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string le32(std::uint32_t value) {
  return le16(static_cast<std::uint16_t>(value & 0xFFFF)) +
         le16(static_cast<std::uint16_t>(value >> 16));
}

inline std::string le_double(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return le32(static_cast<std::uint32_t>(bits & 0xFFFFFFFF)) +
         le32(static_cast<std::uint32_t>(bits >> 32));
}

inline std::string biff_record(std::uint16_t type, const std::string& body) {
  return le16(type) + le16(static_cast<std::uint16_t>(body.size())) + body;
}

enum class BiffVersion { biff5, biff8 };

// Cell records of BIFF8 and BIFF5.
inline std::string number_record(std::uint16_t row, std::uint16_t column, double value) {
  return biff_record(0x0203, le16(row) + le16(column) + le16(0) + le_double(value));
}

// A text cell of the shared-string table (BIFF8).
inline std::string labelsst_record(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
  return biff_record(0x00FD, le16(row) + le16(column) + le16(0) + le32(index));
}

// The records of the first versions, which some writers still put in later ones: a text of
// Windows-1252 bytes with an 8-bit length, and a number, each after three bytes of cell
// attributes.
inline std::string old_label_record(std::uint16_t row, std::uint16_t column,
                                    const std::string& latin1) {
  return biff_record(0x0004, le16(row) + le16(column) + std::string(3, '\0') +
                                 static_cast<char>(latin1.size()) + latin1);
}

inline std::string old_number_record(std::uint16_t row, std::uint16_t column, double value) {
  return biff_record(0x0003, le16(row) + le16(column) + std::string(3, '\0') + le_double(value));
}

// A formula of the fourth version (0x0406) whose cached result is a number; with `text`,
// a text held by the STRING record that follows it (BIFF8 form of that record).
inline std::string biff4_formula_record(std::uint16_t row, std::uint16_t column, double value) {
  // The formula "=1": one token, a number.
  const std::string tokens = std::string("\x1E", 1) + le16(1);
  return biff_record(0x0406, le16(row) + le16(column) + le16(0) + le_double(value) + le16(0) +
                                 le16(static_cast<std::uint16_t>(tokens.size())) + tokens);
}

inline std::string biff4_text_formula_records(std::uint16_t row, std::uint16_t column,
                                              const std::string& latin1) {
  const std::string tokens =
      std::string("\x17", 1) + static_cast<char>(latin1.size()) + std::string(1, '\0') + latin1;
  const std::string no_number = std::string(6, '\0') + "\xFF\xFF";
  return biff_record(0x0406, le16(row) + le16(column) + le16(0) + no_number + le16(0) +
                                 le16(static_cast<std::uint16_t>(tokens.size())) + tokens) +
         biff_record(0x0207, le16(static_cast<std::uint16_t>(latin1.size())) +
                                 std::string(1, '\0') + latin1);
}

struct BiffSheetRecords {
  std::string name;  // ASCII
  std::vector<std::string> cells;
  // The extent its DIMENSIONS record gives; without one, the sheet has no such record, as
  // simple writers leave it.
  std::optional<std::pair<std::uint16_t, std::uint16_t>> rows_and_columns;
};

// A shared-string table (BIFF8) of Latin-1 strings, stored one byte a character.
inline std::string sst_record(const std::vector<std::string>& strings) {
  std::string body = le32(static_cast<std::uint32_t>(strings.size())) +
                     le32(static_cast<std::uint32_t>(strings.size()));
  for (const std::string& s : strings) {
    body += le16(static_cast<std::uint16_t>(s.size())) + std::string(1, '\0') + s;
  }
  return biff_record(0x00FC, body);
}

// The workbook stream: the globals (BOF, code page, `globals`, a BOUNDSHEET for each sheet,
// EOF), then each sheet (BOF, DIMENSIONS when it has one, its cells, EOF).
inline std::string biff_workbook_stream(BiffVersion version,
                                        const std::vector<std::string>& globals,
                                        const std::vector<BiffSheetRecords>& sheets) {
  const bool biff8 = version == BiffVersion::biff8;
  const auto bof = [&](std::uint16_t kind) {
    std::string body = le16(biff8 ? 0x0600 : 0x0500) + le16(kind) + le16(0x0DBB) + le16(0x07CC);
    if (biff8) body += le32(0) + le32(0x06);
    return biff_record(0x0809, body);
  };
  const auto boundsheet = [&](std::uint32_t offset, const std::string& name) {
    std::string body = le32(offset) + le16(0) + static_cast<char>(name.size());
    if (biff8) body += std::string(1, '\0');
    return biff_record(0x0085, body + name);
  };
  std::string head = bof(0x0005) + biff_record(0x0042, le16(biff8 ? 1200 : 1252));
  for (const std::string& record : globals) head += record;
  std::vector<std::string> bodies;
  for (const BiffSheetRecords& sheet : sheets) {
    std::string body = bof(0x0010);
    if (sheet.rows_and_columns) {
      const auto [rows, columns] = *sheet.rows_and_columns;
      body += biff_record(0x0200, biff8 ? le32(0) + le32(rows) + le16(0) + le16(columns) + le16(0)
                                        : le16(0) + le16(rows) + le16(0) + le16(columns) + le16(0));
    }
    for (const std::string& cell : sheet.cells) body += cell;
    bodies.push_back(body + biff_record(0x000A, ""));
  }
  std::size_t offset = head.size() + biff_record(0x000A, "").size();
  for (const BiffSheetRecords& sheet : sheets) offset += boundsheet(0, sheet.name).size();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    head += boundsheet(static_cast<std::uint32_t>(offset), sheets[i].name);
    offset += bodies[i].size();
  }
  std::string stream = head + biff_record(0x000A, "");
  for (const std::string& body : bodies) stream += body;
  return stream;
}

// The stream in a compound file of its own under `name`.
inline std::string xls_file(const std::string& name, const std::string& stream) {
  return write_compound_file(name, stream);
}

}  // namespace zephane::office::testing
