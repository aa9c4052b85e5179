#pragma once

// Small Word, Excel and PowerPoint packages written from a few XML strings, for the tests
// of the analysis, the sheet views and the paging.

#include <string>
#include <string_view>
#include <vector>

#include "office_test_support.h"

namespace zephane::office::testing {

// The reference of the cell of `column` (a letter) in `row`, from 1: "A1".
inline std::string cell_reference(char column, std::size_t row) {
  std::string reference(1, column);
  reference += std::to_string(row);
  return reference;
}

// Cells of a worksheet, as the `c` elements a spreadsheet writes.
inline std::string shared_cell(std::string_view ref, int index) {
  return "<c r=\"" + std::string(ref) + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}
inline std::string number_cell(std::string_view ref, std::string_view value) {
  return "<c r=\"" + std::string(ref) + "\"><v>" + std::string(value) + "</v></c>";
}
inline std::string boolean_cell(std::string_view ref, std::string_view value) {
  return "<c r=\"" + std::string(ref) + "\" t=\"b\"><v>" + std::string(value) + "</v></c>";
}
inline std::string inline_cell(std::string_view ref, std::string_view text) {
  return "<c r=\"" + std::string(ref) + "\" t=\"inlineStr\"><is><t>" + std::string(text) +
         "</t></is></c>";
}

struct TestSheet {
  std::string name;
  std::string cells;  // `c` elements
  bool hidden = false;
};

// A workbook whose sheet k is xl/worksheets/sheet{k+1}.xml, with the shared strings in
// that order; `more` members are appended.
inline std::vector<ZipEntry> workbook_members(const std::vector<TestSheet>& sheets,
                                              const std::vector<std::string>& shared,
                                              std::vector<ZipEntry> more = {}) {
  std::string sheet_list;
  std::string relationships;
  std::vector<ZipEntry> worksheets;
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    sheet_list += "<sheet name=\"" + sheets[k].name + "\" sheetId=\"" + n + "\"" +
                  (sheets[k].hidden ? " state=\"hidden\"" : "") + " r:id=\"rId" + n + "\"/>";
    relationships += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    worksheets.push_back(
        {"xl/worksheets/sheet" + n + ".xml",
         "<worksheet xmlns=\"urn:s\"><sheetData>" + sheets[k].cells + "</sheetData></worksheet>"});
  }
  std::string strings;
  for (const std::string& s : shared) strings += "<si><t>" + s + "</t></si>";
  std::vector<ZipEntry> members = {
      {"xl/workbook.xml", "<workbook xmlns=\"urn:s\" xmlns:r=\"urn:r\"><sheets>" + sheet_list +
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships>" + relationships + "</Relationships>"},
      {"xl/sharedStrings.xml", "<sst xmlns=\"urn:s\">" + strings + "</sst>"},
  };
  members.insert(members.end(), worksheets.begin(), worksheets.end());
  members.insert(members.end(), more.begin(), more.end());
  return members;
}

inline std::string word_paragraphs(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  return out;
}

inline std::string word_part(std::string_view root, std::string_view body) {
  return "<w:" + std::string(root) + " xmlns:w=\"urn:w\">" + std::string(body) +
         "</w:" + std::string(root) + ">";
}

inline std::string slide_part(std::string_view root, const std::vector<std::string>& texts) {
  std::string body;
  for (const std::string& text : texts) body += "<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>";
  return "<p:" + std::string(root) + " xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:txBody>" + body +
         "</p:txBody></p:" + std::string(root) + ">";
}

}  // namespace zephane::office::testing
