/*
 * Checks the JSON form of a table in both directions: write_table_json turns a Table into bytes,
 * which as_text makes comparable, and read_table_json gives back either a Table or an error text.
 * The first test pins the writer's exact output, the next sends such output through the reader,
 * and the others feed the reader hand-written input. Faulty input is compared by its whole
 * message, line and column included, so a change in how places are counted shows up here.
 */
#include "table/table_json.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zephane::table {
namespace {

std::string as_text(const SecretBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(TableJson, WritesCompactJsonWithItsEscapes) {
  const Table table{
      .version = 1,
      .document = "Bail \"A\".docx",
      .created = 1700000000,
      .entries = {{"[AJOUT_1]", "Ajout", {"\\ / \b\t\n\f\r \x01\x1f\x7f é"}},
                  {"[NUMERO_1]", "Numéro ou référence", {}}},
  };
  EXPECT_EQ(as_text(write_table_json(table)),
            R"({"version":1,"document":"Bail \"A\".docx","created":1700000000,"entries":[)"
            R"({"pseudonym":"[AJOUT_1]","category":"Ajout","values":["\\ / \b\t\n\f\r \u0001\u001f)"
            "\x7f é\"]},"
            R"({"pseudonym":"[NUMERO_1]","category":"Numéro ou référence","values":[]}]})");
  // Empty and zero members are written rather than left out; the reader treats an absent `created`
  // as an error, not as 0.
  EXPECT_EQ(
      as_text(write_table_json(Table{.version = 7, .document = "", .created = 0, .entries = {}})),
      R"({"version":7,"document":"","created":0,"entries":[]})");
}

// The reader refuses malformed UTF-8, as a case below shows, so the writer has to replace the
// stray 0xFF with U+FFFD. The name changes, but the table stays readable.
TEST(TableJson, InvalidUtf8IsWrittenSoThatItReadsBack) {
  const Table table{.version = 1, .document = "nom\xFF.pdf", .created = 3, .entries = {}};
  const auto read = read_table_json(as_text(write_table_json(table)));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->document, "nom\uFFFD.pdf");
}

TEST(TableJson, ReadsMembersInAnyOrderAndSkipsUnknownOnes) {
  const auto table = read_table_json(
      " \r\n\t{\"entries\":[{\"values\":[\"a\\u00e9\\ud83d\\ude00\\/\"],\"x\":{\"y\":[1,-2.5e+3,"
      "true,false,null,\"\\\"\"]},\"category\":\"Nom\",\"pseudonym\":\"[P_1]\"}],"
      "\"created\":18446744073709551615,\"autre\":null,\"document\":\"d\",\"version\":4294967295}"
      "\n");
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_EQ(*table, (Table{.version = 4294967295u,
                           .document = "d",
                           .created = 18446744073709551615u,
                           .entries = {{"[P_1]", "Nom", {"aé😀/"}}}}));
}

// A table may be an array of version, document, created and entries in that order, and an entry an
// array of pseudonym, category and values. Both entry forms may stand in one list.
TEST(TableJson, ReadsTheArrayForms) {
  const auto table = read_table_json(R"([7,"doc",0,[["[P_1]","Nom",["a","b"]],)"
                                     R"({"pseudonym":"[L_1]","category":"Lieu","values":[]}]])");
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_EQ(*table, (Table{.version = 7,
                           .document = "doc",
                           .created = 0,
                           .entries = {{"[P_1]", "Nom", {"a", "b"}}, {"[L_1]", "Lieu", {}}}}));
}

struct ReaderFault {
  std::string input;
  std::string message;

  // Without this, gtest would show a failing case as a dump of the struct's bytes instead of the
  // input that caused it.
  friend void PrintTo(const ReaderFault& fault, std::ostream* out) { *out << fault.input; }
};

class TableJsonFault : public testing::TestWithParam<ReaderFault> {};

TEST_P(TableJsonFault, IsDescribedWithItsPlace) {
  const auto table = read_table_json(GetParam().input);
  // A successful result has no error to ask for, so the test must stop here if the input was
  // accepted.
  ASSERT_FALSE(table.has_value());
  EXPECT_EQ(table.error(), GetParam().message);
}

// The valid rest of a table after its version, so that a case can vary just the start or what
// follows the end. It is 41 characters long: with the 12 before it and a space, the trailing x
// stands at column 55.
constexpr const char* tail = R"(,"document":"d","created":5,"entries":[]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, TableJsonFault,
    testing::Values(
        ReaderFault{"", "unexpected end of input while parsing a value at line 1 column 0"},
        ReaderFault{" \n\t", "unexpected end of input while parsing a value at line 2 column 1"},
        ReaderFault{std::string(R"({"version":1)") + tail + " x",
                    "trailing characters at line 1 column 55"},
        ReaderFault{R"({"version":1,"version":2,"document":"d","created":5,"entries":[]})",
                    "duplicate member `version` at line 1 column 23"},
        ReaderFault{R"({"version":1,"document":null,"created":5,"entries":[]})",
                    "invalid type: null, expected a string at line 1 column 28"},
        ReaderFault{std::string(R"({"version":-1)") + tail,
                    "invalid value: negative integer, expected an unsigned 32-bit integer at "
                    "line 1 column 13"},
        ReaderFault{std::string(R"({"version":1.0)") + tail,
                    "invalid type: number with a fraction or an exponent, expected an unsigned "
                    "32-bit integer at line 1 column 14"},
        ReaderFault{std::string(R"({"version":1e2)") + tail,
                    "invalid type: number with a fraction or an exponent, expected an unsigned "
                    "32-bit integer at line 1 column 14"},
        ReaderFault{std::string(R"({"version":4294967296)") + tail,
                    "invalid value: integer too large, expected an unsigned 32-bit integer at "
                    "line 1 column 21"},
        ReaderFault{R"({"version":1,"document":"d","created":18446744073709551616,"entries":[]})",
                    "invalid value: integer too large, expected an unsigned 64-bit integer at "
                    "line 1 column 58"},
        ReaderFault{std::string(R"({"version":"1")") + tail,
                    "invalid type: string, expected an unsigned 32-bit integer at line 1 "
                    "column 14"},
        ReaderFault{std::string(R"({"version":01)") + tail,
                    "expected `,` or `}` at line 1 column 13"},
        ReaderFault{R"({"version":1,"document":"\ud800","created":5,"entries":[]})",
                    "lone surrogate in \\u escape at line 1 column 31"},
        ReaderFault{R"({"version":1,"document":"\udc00\u0041","created":5,"entries":[]})",
                    "lone surrogate in \\u escape at line 1 column 31"},
        ReaderFault{R"({"version":1,"document":"\ud800\u0041","created":5,"entries":[]})",
                    "lone surrogate in \\u escape at line 1 column 37"},
        ReaderFault{"{\"version\":1,\"document\":\"a\tb\"}",
                    "control character in a string at line 1 column 27"},
        ReaderFault{"{\"version\":1,\"document\":\"a\xC3(\"}",
                    "invalid UTF-8 in a string at line 1 column 27"},
        ReaderFault{R"({"version":1,"document":"\x"})", "invalid escape at line 1 column 27"},
        ReaderFault{R"({"version":1,"document":"d","entries":[]})",
                    "missing member `created` at line 1 column 41"},
        ReaderFault{R"({"entries":[]})", "missing member `version` at line 1 column 14"},
        ReaderFault{std::string(R"({"version":1,"document":"d","created":5,"entries":)") +
                        R"([{"pseudonym":"p","category":"c"}]})",
                    "missing member `values` at line 1 column 83"},
        ReaderFault{std::string(R"({"version":1,"document":"d","created":5,"entries":)") +
                        R"([{"pseudonym":"p","pseudonym":"q"}]})",
                    "duplicate member `pseudonym` at line 1 column 80"},
        ReaderFault{std::string(R"({"version":1,"document":"d","created":5,"entries":)") +
                        R"([["p","c",[null]]]})",
                    "invalid type: null, expected a string at line 1 column 65"},
        ReaderFault{
            std::string(R"({"version":1,"document":"d","created":5,"entries":)") + R"(null})",
            "invalid type: null, expected an array of entries at line 1 column 54"},
        ReaderFault{R"([1,"d",0])",
                    "invalid length 3, expected an array of 4 elements at line 1 column 9"},
        ReaderFault{R"([1,"d",0,[],5])",
                    "invalid length 5, expected an array of 4 elements at line 1 column 14"},
        ReaderFault{R"([1,"d",0,[["p","c"]]])",
                    "invalid length 2, expected an array of 3 elements at line 1 column 19"},
        ReaderFault{R"("table")",
                    "invalid type: string, expected a table (object or array) at "
                    "line 1 column 7"},
        ReaderFault{R"({"version":1,})",
                    "expected a member name in double quotes at line 1 column 14"},
        ReaderFault{R"({"version":1,"document":"d)",
                    "unexpected end of input while parsing a string at line 1 column 26"},
        ReaderFault{"{\n  \"version\": 1,\n  \"document\": nul",
                    "unexpected end of input while parsing a value at line 3 column 17"},
        ReaderFault{R"({"x":)" + std::string(200, '[') + std::string(200, ']') + "}",
                    "nesting too deep at line 1 column 133"}));

}  // namespace
}  // namespace zephane::table
