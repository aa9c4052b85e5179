// Every kind the export produces, pseudonymised from its file and restored with the
// export's own table, read back by independent tools.

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "office_package_builders.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "restore_test_support.h"
#include "zephane/export/batch_item.h"
#include "zephane/export/restore_file.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {
namespace {

namespace fs = std::filesystem;
using office::ZipEntry;
using pdf::testing::shared_engine;
using pdf::testing::TempFolder;
using pdf::testing::without_white_space;

// One page of Helvetica lines whose characters outside ASCII have codes of their own,
// named uniXXXX by the font's encoding, so that every reader decodes them.
std::string unicode_lines_pdf(const std::vector<std::string>& lines) {
  std::map<char32_t, int> codes;
  std::string differences;
  std::string content;
  int baseline = 740;
  for (const std::string& line : lines) {
    std::string shown;
    for (std::size_t i = 0; i < line.size();) {
      const text::DecodedChar c = text::decode_at(line, i);
      i += c.length;
      if (c.code_point < 0x80) {
        if (c.code_point == '(' || c.code_point == ')' || c.code_point == '\\') shown += '\\';
        shown += static_cast<char>(c.code_point);
        continue;
      }
      auto [code, added] = codes.emplace(c.code_point, 128 + static_cast<int>(codes.size()));
      if (added) {
        char name[16];
        std::snprintf(name, sizeof name, " /uni%04X", static_cast<unsigned>(c.code_point));
        differences += name;
      }
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", code->second);
      shown += escaped;
    }
    content += "BT /F1 12 Tf 50 " + std::to_string(baseline) + " Td (" + shown + ") Tj ET\n";
    baseline -= 20;
  }
  pdf::testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font = file.add(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
      "/BaseEncoding /WinAnsiEncoding /Differences [128" +
      differences + "] >> >>");
  const int stream = file.add_stream("", content);
  const int page =
      file.add("<< /Type /Page /Parent " + std::to_string(pages) +
               " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " + std::to_string(font) +
               " 0 R >> >> /Contents " + std::to_string(stream) + " 0 R >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  return file.bytes(catalog);
}

struct Source {
  std::string name;
  std::string bytes;
  std::vector<ZipEntry> members{};    // of a package
  std::vector<std::string> values{};  // must be treated, and come back
};

// By name: the test framework would otherwise print the bytes of the record, padding
// included.
void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

const detect::TermsList terms = {"personne\x1FJean Dupont",
                                 "personne\x1F\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87",
                                 "personne\x1F\xC5\x90"
                                 "d\xC3\xB6n Gy\xC5\x91ri",
                                 "personne\x1F\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD "
                                 "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2"};

std::vector<ZipEntry> word_members() {
  return {
      {"word/document.xml",
       office::testing::word_part(
           "document",
           "<w:body><w:p><w:r><w:t xml:space=\"preserve\">Le client Jean Du</w:t></w:r><w:r><w:rPr>"
           "<w:b/></w:rPr><w:t>pont</w:t></w:r><w:r><w:t xml:space=\"preserve\"> a \xC3\xA9"
           "crit.</w:t></w:r></w:p><w:p><w:r><w:t>Courriel :</w:t><w:tab/><w:t>"
           "jean.dupont@exemple.fr</w:t></w:r></w:p><w:p><w:r><w:t>T\xC3\xA9moin : \xC5\x81ukasz "
           "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87</w:t></w:r></w:p></w:body>")}};
}

std::vector<ZipEntry> workbook_members() {
  return office::testing::workbook_members(
      {{"Jean Dupont",
        office::testing::shared_cell("A1", 0) + office::testing::shared_cell("B1", 1) +
            office::testing::shared_cell("A2", 2) + office::testing::shared_cell("B2", 3) +
            office::testing::number_cell("C2", "1250")}},
      {"Nom", "Courriel", "Jean Dupont", "jean.dupont@exemple.fr"});
}

// Texts written in the cells as type "str", without a formula.
std::vector<ZipEntry> plain_string_workbook_members() {
  return office::testing::workbook_members(
      {{"Export",
        "<c r=\"A1\" t=\"str\"><v>Monsieur Jean Dupont</v></c>"
        "<c r=\"B1\" t=\"str\"><v>jean.dupont@exemple.fr</v></c>"}},
      {});
}

std::vector<ZipEntry> presentation_members() {
  return {{"ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"/>"},
          {"ppt/slides/slide1.xml",
           office::testing::slide_part(
               "sld", {"Dossier Jean Dupont", "Contact : jean.dupont@exemple.fr"})}};
}

std::vector<Source> sources() {
  const std::string letter =
      "Contrat entre Monsieur Jean Dupont et la banque.\r\n"
      "Courriel : jean.dupont@exemple.fr, t\xC3\xA9l\xC3\xA9phone 06 12 34 56 78.\r\n"
      "T\xC3\xA9moin : \xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87.\n";
  std::vector<Source> list = {
      {.name = "Contrat.pdf",
       .bytes = unicode_lines_pdf(
           {"Contrat entre Monsieur Jean Dupont et \xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87.",
            "T\xC3\xA9moin : \xC5\x90"
            "d\xC3\xB6n Gy\xC5\x91ri, interpr\xC3\xA8te \xD0\x98\xD0\xB2\xD0\xB0"
            "\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2.",
            "Courriel : jean.dupont@exemple.fr"}),
       .values =
           {"Jean Dupont", "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87",
            "\xC5\x90"
            "d\xC3\xB6n Gy\xC5\x91ri",
            "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2",
            "jean.dupont@exemple.fr"}},
      {.name = "clients.csv",
       .bytes = "Nom;Courriel;Ville\r\nJean Dupont;jean.dupont@exemple.fr;Lyon\r\n"
                "Marie Curie;marie.curie@exemple.fr;Paris\r\n",
       .values = {"Jean Dupont", "marie.curie@exemple.fr"}},
      {.name = "notes.txt", .bytes = letter, .values = {"Jean Dupont", "06 12 34 56 78"}},
      {.name = "dossier.md",
       .bytes = "# Dossier\n\n" + letter,
       .values = {"jean.dupont@exemple.fr"}},
  };
  for (const char* extension : {"docx", "docm"}) {
    list.push_back({.name = std::string("Lettre.") + extension,
                    .bytes = {},
                    .members = word_members(),
                    .values = {"Jean Dupont", "jean.dupont@exemple.fr"}});
  }
  for (const char* extension : {"xlsx", "xlsm"}) {
    list.push_back({.name = std::string("Clients.") + extension,
                    .bytes = {},
                    .members = workbook_members(),
                    .values = {"Jean Dupont"}});
  }
  list.push_back({.name = "Export.xlsx",
                  .bytes = {},
                  .members = plain_string_workbook_members(),
                  .values = {"Jean Dupont", "jean.dupont@exemple.fr"}});
  for (const char* extension : {"pptx", "pptm"}) {
    list.push_back({.name = std::string("Diapo.") + extension,
                    .bytes = {},
                    .members = presentation_members(),
                    .values = {"Jean Dupont"}});
  }
  for (Source& source : list) {
    if (!source.members.empty()) source.bytes = office::testing::make_package(source.members);
  }
  return list;
}

bool holds(const std::string& text, const std::string& value) {
  return without_white_space(text).find(without_white_space(value)) != std::string::npos;
}

class RestoreEndToEnd : public ::testing::TestWithParam<Source> {};

TEST_P(RestoreEndToEnd, PseudonymisedThenRestoredGivesTheTextBack) {
  const Source& source = GetParam();
  const TempFolder dir;
  const fs::path path = dir.write(source.name, source.bytes);
  PseudonymState state;
  Item item{.source = path.string(), .name = source.name};
  const Result<std::vector<table::Correspondence>> table = process_batch_file(
      shared_engine(), path, dir.path(), document::ExportMode::pseudonymiser, terms, state, item);
  ASSERT_TRUE(table) << table.error();
  ASSERT_TRUE(item.output);
  for (const std::string& value : source.values) {
    const bool labelled = std::ranges::any_of(*table, [&](const table::Correspondence& entry) {
      return std::ranges::find(entry.values, value) != entry.values.end();
    });
    EXPECT_TRUE(labelled) << value << " was not pseudonymised";
  }

  const Result<table::RestoredFile> restored = restore_file(shared_engine(), *item.output, *table);
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_GT(restored->report.replaced, 0u);
  EXPECT_EQ(restored->report.unknown, std::vector<std::string>{});
  EXPECT_EQ(restored->report.undrawn, std::vector<std::string>{});

  if (source.name.ends_with(".pdf")) {
    const std::string text = pdf::testing::pdftotext_of(restored->bytes);
    for (const std::string& value : source.values)
      EXPECT_TRUE(holds(text, value)) << value << " in " << text;
    EXPECT_FALSE(std::regex_search(text, std::regex("\\[[A-Z_]+_[0-9]+\\]"))) << text;
  } else if (!source.members.empty()) {
    office::testing::expect_same_part_texts(source.members, restored->bytes);
  } else {
    EXPECT_EQ(restored->bytes, source.bytes);
  }
}

std::string source_name(const ::testing::TestParamInfo<Source>& info) {
  std::string name = info.param.name;
  std::ranges::replace(name, '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryOutputKind, RestoreEndToEnd, ::testing::ValuesIn(sources()),
                         source_name);

}  // namespace
}  // namespace zephane::exporting
