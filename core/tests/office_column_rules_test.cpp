/*
 * Decides what the columns of a sheet hold from their header texts. The first test gives single
 * headers to classify_column_header. The second writes small workbooks, reads them into a package
 * and passes its parts, paragraphs and sheets to build_column_rules, which finds the header row of
 * each sheet and keeps the columns whose header classifies.
 */
#include <gtest/gtest.h>

#include "office/analysis/column_rules.h"
#include "office_test_support.h"

namespace zephane::office {
namespace {

using detect::Category;
using testing::read_package;

TEST(ColumnRules, HeaderClassification) {
  // Case, outer blanks and closing marks such as ":", "." or "*" do not matter, and a curly
  // apostrophe is accepted. Some words must make up the whole header: "Nom" is a person but "Nom
  // du salarié" is nothing, and "Code postal du client" is refused the same way. Others count
  // inside a longer word: "Automobile", "Attribution" and "Avenir" contain "mobile", "rib" and
  // "nir". "Adresse e-mail" must come out as an e-mail address and not as a postal one.
  const std::pair<const char*, std::optional<Category>> cases[] = {
      {"Nom", Category::personne},
      {"NOM :", Category::personne},
      {"nom.", Category::personne},
      {"Nom*", Category::personne},
      {"\u00A0 Nom \t", Category::personne},
      {"Nom du salarié", std::nullopt},
      {"Prénom(s)", std::nullopt},
      {"Prénoms", Category::personne},
      {"Salarié(e)", Category::personne},
      {"Nom d’usage", Category::personne},
      {"Date de naissance", Category::date},
      {"Née le", Category::date},
      {"Lieu de naissance", Category::lieu},
      {"Nom de naissance", Category::personne},
      {"Tél.", Category::telephone},
      {"N° de tél", Category::telephone},
      {"Téléphone portable", Category::telephone},
      {"Automobile", Category::telephone},
      {"Adresse e-mail", Category::email},
      {"Courriel", Category::email},
      {"Attribution", Category::iban},
      {"IBAN", Category::iban},
      {"N° SS", Category::nir},
      {"N° de sécurité sociale", Category::nir},
      {"Sécu", Category::nir},
      {"Avenir", Category::nir},
      {"SIRET", Category::siret},
      {"Immatriculation", Category::plaque},
      {"Nationalité", Category::nationalite},
      {"Code postal", Category::lieu},
      {"Code postal du client", std::nullopt},
      {"Ville", Category::lieu},
      {"Adresse", Category::adresse},
      {"Adresse postale", Category::adresse},
      {"Matricule", Category::identifiant},
      {"N° de dossier", Category::identifiant},
      {"Montant", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [header, category] : cases) {
    SCOPED_TRACE(header);
    EXPECT_EQ(classify_column_header(header), category);
  }
}

// Each string holds the rows of one sheet. Sheet i gets the name, relationship id and file number
// i + 1, which ties the three members together: the workbook names r1, the relationships lead r1
// to sheet1.xml. The shared strings are the same for all sheets: 0 is a title, 1 " Nom ", 2
// "Téléphone" and 3 "Prénom".
std::vector<ColumnRule> rules_of(const std::vector<std::string>& sheet_rows) {
  std::string sheets;
  std::string relationships;
  std::vector<ZipEntry> members;
  for (std::size_t i = 0; i < sheet_rows.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    sheets += "<sheet name=\"S" + n + "\" r:id=\"r" + n + "\"/>";
    relationships += "<Relationship Id=\"r" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    members.push_back({"xl/worksheets/sheet" + n + ".xml",
                       "<worksheet><sheetData>" + sheet_rows[i] + "</sheetData></worksheet>"});
  }
  members.push_back({"xl/workbook.xml",
                     "<workbook xmlns:r=\"urn:r\"><sheets>" + sheets + "</sheets></workbook>"});
  members.push_back(
      {"xl/_rels/workbook.xml.rels", "<Relationships>" + relationships + "</Relationships>"});
  members.push_back({"xl/sharedStrings.xml",
                     "<sst><si><t>Liste des clients</t></si><si><t> Nom </t></si>"
                     "<si><t>Téléphone</t></si><si><t>Prénom</t></si></sst>"});
  // The variable may share its name with the namespace because a name before "::" is looked up
  // among namespaces and types only. It has to outlive p, which refers into it.
  const OfficeDocument document = read_package(members, document::DocumentKind::excel);
  const OfficePackage& p = *document.package();
  return build_column_rules(p.parts, p.paragraphs, p.sheets);
}

std::string shared(std::string_view reference, int index) {
  return "<c r=\"" + std::string(reference) + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}

TEST(ColumnRules, HeaderRowIsTheFirstRowHoldingText) {
  const std::vector<ColumnRule> rules = rules_of({
      // a title above the headers: its row is the header row, and it classifies as nothing
      "<row r=\"1\">" + shared("A1", 0) + "</row><row r=\"3\">" + shared("A3", 1) + "</row>",
      // years above the headers do not count; a later cell of a column replaces an earlier
      "<row r=\"1\"><c r=\"A1\"><v>2023</v></c><c r=\"B1\"><v>2024</v></c></row>"
      "<row r=\"2\">" +
          shared("B2", 2) + shared("A2", 1) + shared("B2", 3) +
          "<c r=\"C2\" t=\"inlineStr\"><is><t>Tél.</t></is></c></row>",
      // no text at all
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
  });
  // Only the second sheet yields a rule. The first has its header row at row 1, where the title
  // stands, so "Nom" in row 3 is not considered, and the third holds only a number.
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].sheet, 1u);
  EXPECT_EQ(rules[0].header_row, 2u);
  // Sheets are counted from 0, but rows and columns from 1. B2 is written twice, first as
  // "Téléphone" and then as "Prénom", and the last one wins. A2 comes after B2 in the row and
  // still lands in column 1, so the reference places a cell and not its rank.
  const std::map<std::uint32_t, ColumnHeader> columns = {
      {1, {Category::personne, "Nom"}},
      {2, {Category::personne, "Prénom"}},
      {3, {Category::telephone, "Tél."}},
  };
  EXPECT_EQ(rules[0].columns, columns);
}

}  // namespace
}  // namespace zephane::office
