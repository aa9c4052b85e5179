/*
 * Checks the CSV export of a correspondence table as exact bytes and as a spreadsheet would read
 * it. The first tests compare whole output strings that begin with csv_start. The last one sends
 * awkward values through read_csv_rows, a small parser independent of the writer, so that a
 * quoting error shows up as a wrong row or field.
 */
#include "zephane/table/table_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zephane::table {
namespace {

// Three bytes of UTF-8 mark and 29 of header line, line feed included, give the 32 bytes checked
// below.
const std::string csv_start = "\xEF\xBB\xBFpseudonyme;categorie;valeurs\n";

// A spreadsheet's reading of the file: lines of ";"-separated fields, each in double
// quotes with doubled quotes inside.
std::vector<std::vector<std::string>> read_csv_rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      // Looks one character ahead: a doubled quote gives one quote and stays in the field, a
      // single one closes it.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';' || c == '\n') {
      row.push_back(field);
      field.clear();
      if (c == '\n') {
        rows.push_back(std::move(row));
        row.clear();
      }
    } else {
      field.push_back(c);
    }
  }
  EXPECT_FALSE(quoted);
  EXPECT_TRUE(row.empty() && field.empty()) << "the last line has no line feed";
  return rows;
}

TEST(TableCsv, EmptyTableIsTheMarkAndHeaderOnly) {
  EXPECT_EQ(table_to_csv({}), csv_start);
  EXPECT_EQ(csv_start.size(), 32u);
}

TEST(TableCsv, EachEntryIsOneQuotedLine) {
  const std::string csv =
      table_to_csv({{"[PERSONNE_1]", "Nom de personne", {"Jean Dupont", "J. D."}},
                    {"[NUMERO_1]", "Numéro ou référence", {}}});
  EXPECT_EQ(csv, csv_start +
                     "\"[PERSONNE_1]\";\"Nom de personne\";\"Jean Dupont | J. D.\"\n"
                     "\"[NUMERO_1]\";\"Numéro ou référence\";\"\"\n");
}

TEST(TableCsv, SeparatorsQuotesAndBreaksStayInsideTheirField) {
  const std::vector<Correspondence> entries{
      {"[AJOUT_1]", "Ajout", {"a;b", "dit \"X\"", "ligne\r\nsuite\nfin\r", "tab\there"}},
      {"[P;\"1\"]", "", {"a | b"}}};
  // Each CR and each LF becomes one space, so "ligne\r\nsuite" comes back with two spaces and
  // "fin\r" with one before the " | ".
  const std::string csv = table_to_csv(entries);
  EXPECT_EQ(csv.find('\r'), std::string::npos);
  ASSERT_EQ(csv.rfind(csv_start, 0), 0u);
  // Skips the three mark bytes, which would otherwise be read as part of the first header field.
  const auto rows = read_csv_rows(csv.substr(3));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"pseudonyme", "categorie", "valeurs"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"[AJOUT_1]", "Ajout",
                                               "a;b | dit \"X\" | ligne  suite fin  | tab\there"}));
  // A value holding " | " reads as two values: the form cannot tell them apart.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"[P;\"1\"]", "", "a | b"}));
}

}  // namespace
}  // namespace zephane::table
