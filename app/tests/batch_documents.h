#pragma once

// Twenty documents of every kind a batch takes, all from the project's fixtures: PDFs with
// a text layer and a scanned one, Word documents, workbooks (xlsx, xls, ods), CSV, text
// and Markdown files of invented letters, leases, contracts, judgments and medical notes.
// The batch test and the batch benchmark treat the same set. Needs `zip`.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_file.h"

namespace zephane::app::testing {

namespace batch_documents_detail {

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line as a PDF string of Windows-1252 bytes; characters outside Latin-1 become "?".
inline std::string pdf_string(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x80) {
      if (line[i] == '(' || line[i] == ')' || line[i] == '\\') out += '\\';
      out += line[i];
    } else if ((byte & 0xE0) == 0xC0 && i + 1 < line.size()) {
      const unsigned code = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(line[++i]) & 0x3Fu);
      out += code < 0x100 ? static_cast<char>(code) : '?';
    } else {
      while (i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80) ++i;
      out += '?';
    }
  }
  return out;
}

// One page, a line every 16 points from the top.
inline std::string text_pdf(const std::string& text) {
  std::string content;
  int baseline = 760;
  for (const std::string& line : lines_of(text)) {
    content +=
        "BT /F1 10 Tf 40 " + std::to_string(baseline) + " Td (" + pdf_string(line) + ") Tj ET\n";
    baseline -= 16;
  }
  return pdf::testing::helvetica_pages_pdf({content});
}

inline std::string xml_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// A Word document of one paragraph a line, packed with `zip`.
inline bool write_docx(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path parts = path.parent_path() / (path.stem().string() + "-parties");
  std::string body;
  for (const std::string& line : lines_of(text)) {
    body += "<w:p><w:r><w:t xml:space=\"preserve\">" + xml_escaped(line) + "</w:t></w:r></w:p>";
  }
  write_bytes(parts / "[Content_Types].xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
  write_bytes(parts / "word/document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://"
              "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                  body + "</w:body></w:document>");
  const std::string command = "cd '" + parts.string() + "' && zip -q -X -r '" + path.string() +
                              "' '[Content_Types].xml' word";
  const bool packed = std::system(command.c_str()) == 0;
  std::filesystem::remove_all(parts);
  return packed;
}

}  // namespace batch_documents_detail

// Writes the twenty documents into `folder` and gives their paths, in batch order; empty
// when one could not be written.
inline std::vector<std::filesystem::path> write_batch_documents(
    const std::filesystem::path& folder) {
  namespace detail = batch_documents_detail;
  const std::filesystem::path app_fixtures = ZEPHANE_APP_FIXTURES;
  const std::filesystem::path core_fixtures = ZEPHANE_CORE_FIXTURES;
  const auto letter = [&](const char* name) {
    return detail::file_bytes(core_fixtures / "detect" / (std::string(name) + ".txt"));
  };
  std::vector<std::filesystem::path> paths;
  const auto copy = [&](const std::filesystem::path& source, const std::string& name) {
    paths.push_back(folder / name);
    detail::write_bytes(paths.back(), detail::file_bytes(source));
  };
  for (const char* name : {"trois-pages.pdf", "scan.pdf", "convocation.docx", "salaries.xlsx",
                           "grand-tableau.xlsx", "clients.csv", "note.txt"}) {
    copy(app_fixtures / name, name);
  }
  copy(core_fixtures / "office/libreoffice-clients.xlsx", "clients-tableur.xlsx");
  copy(core_fixtures / "office/workbooks/workbook.xls", "classeur.xls");
  copy(core_fixtures / "office/workbooks/workbook.ods", "classeur.ods");
  for (const char* name :
       {"bail", "contrat_travail", "courrier_medical", "jugement", "lettre_avocat"}) {
    copy(core_fixtures / "detect" / (std::string(name) + ".txt"), std::string(name) + ".txt");
  }
  for (const char* name : {"bail", "courrier_medical"}) {
    paths.push_back(folder / (std::string(name) + ".pdf"));
    detail::write_bytes(paths.back(), detail::text_pdf(letter(name)));
  }
  for (const char* name : {"contrat_travail", "jugement"}) {
    paths.push_back(folder / (std::string(name) + ".docx"));
    if (!detail::write_docx(paths.back(), letter(name))) return {};
  }
  paths.push_back(folder / "lettre.md");
  detail::write_bytes(paths.back(), "# Courrier\n\n" + letter("lettre_avocat"));
  return paths;
}

}  // namespace zephane::app::testing
