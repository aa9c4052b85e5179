// Values that meet in one text: a street address whose tail or next line runs into a stronger
// value, and the names of two people who share a surname. The same texts are read as a page's
// text, as paragraphs of a Word file (a line break in a paragraph is a soft break) and as cells
// of a workbook (a line break in a cell is the one its user typed).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "office_package_builders.h"
#include "zephane/detect/detect.h"
#include "zephane/document/analysis.h"
#include "zephane/office/analysis.h"
#include "zephane/text/folding.h"

namespace zephane::detect {
namespace {

using office::testing::cell_reference;
using office::testing::inline_cell;
using office::testing::make_package;
using office::testing::word_part;
using office::testing::workbook_members;

struct Found {
  Category category;
  std::string text;
  friend bool operator==(const Found&, const Found&) = default;
};

void PrintTo(const Found& found, std::ostream* os) {
  *os << category_key(found.category) << " « " << found.text << " »";
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

// A Word paragraph of `text`, each line break a soft break.
std::string word_paragraph(std::string_view text) {
  std::string runs = "<w:p><w:r><w:t xml:space=\"preserve\">";
  for (const char c : xml_escaped(text)) {
    if (c == '\n')
      runs += "</w:t><w:br/><w:t xml:space=\"preserve\">";
    else
      runs += c;
  }
  return runs + "</w:t></w:r></w:p>";
}

std::string word_document(const std::vector<std::string>& paragraphs, std::string_view more = "") {
  std::string body;
  for (const std::string& paragraph : paragraphs) body += word_paragraph(paragraph);
  return make_package(
      {{"[Content_Types].xml", "<Types/>"},
       {"word/document.xml",
        word_part("document", "<w:body>" + body + std::string(more) + "</w:body>")}});
}

// A workbook of one sheet whose rows are `rows`, one cell a text.
std::string workbook(const std::vector<std::vector<std::string>>& rows) {
  std::string cells;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string ref = cell_reference(static_cast<char>('A' + c), r + 1);
      cells += inline_cell(ref, xml_escaped(rows[r][c]));
    }
  }
  return make_package(workbook_members({{"Feuil1", cells}}, {}));
}

std::vector<Found> found_in(const std::vector<Finding>& findings) {
  std::vector<Found> found;
  for (const Finding& f : findings) found.push_back({f.category, f.text});
  return found;
}

std::vector<document::Detection> office_detections(std::string_view bytes,
                                                   document::DocumentKind kind) {
  const Result<document::Analysis> analysis = office::analyse_office_document(bytes, kind, {});
  EXPECT_TRUE(analysis) << analysis.error();
  return analysis ? analysis->detections : std::vector<document::Detection>{};
}

std::vector<Found> found_in(const std::vector<document::Detection>& detections) {
  std::vector<Found> found;
  for (const document::Detection& d : detections) found.push_back({d.category, d.text});
  return found;
}

struct AddressCase {
  std::string text;
  std::vector<Found> found;  // every kept finding, in text order
};

// The same findings whether `c.text` is a page's text, a Word paragraph or a workbook cell.
void expect_found_alike(const AddressCase& c) {
  SCOPED_TRACE(c.text);
  EXPECT_EQ(found_in(detect(c.text, {})), c.found) << "page text";
  EXPECT_EQ(found_in(office_detections(word_document({c.text}), document::DocumentKind::word)),
            c.found)
      << "Word paragraph";
  EXPECT_EQ(found_in(office_detections(workbook({{c.text}}), document::DocumentKind::excel)),
            c.found)
      << "workbook cell";
}

// A street address whose tail or next line runs into a stronger value keeps what comes
// before that value; the next line that holds it is no part of the address. A weaker value
// inside the address never cuts it.
TEST(StreetAddressBesideAStrongerValue, KeepsWhatComesBeforeTheValue) {
  const AddressCase cases[] = {
      {"demeurant 4 allée des Chênes 35000 Rennes\nTéléphone : 06 98 76 54 32, courriel : "
       "solene.kerbrat@exemple.fr",
       {{Category::adresse, "4 allée des Chênes 35000 Rennes"},
        {Category::telephone, "06 98 76 54 32"},
        {Category::email, "solene.kerbrat@exemple.fr"}}},
      {"15 rue du Port 56100 Lorient - tél. 02 97 11 22 33",
       {{Category::adresse, "15 rue du Port 56100 Lorient - tél"},
        {Category::telephone, "02 97 11 22 33"}}},
      {"12 rue des Lilas 06 12 34 56 78",
       {{Category::adresse, "12 rue des Lilas"}, {Category::telephone, "06 12 34 56 78"}}},
      {"8 allée des Mimosas\nCourriel claire.morel@exemple.fr, merci",
       {{Category::adresse, "8 allée des Mimosas"}, {Category::email, "claire.morel@exemple.fr"}}},
      {"2 place du Marché FR76 3000 6000 0112 3456 7890 189",
       {{Category::adresse, "2 place du Marché"},
        {Category::iban, "FR76 3000 6000 0112 3456 7890 189"}}},
      // Weaker values inside stay inside: the address is kept whole.
      {"3 bis avenue Victor Hugo 75016 Paris",
       {{Category::adresse, "3 bis avenue Victor Hugo 75016 Paris"}}},
      {"12 rue des Lilas\nRésidence Les Pins, LYON.",
       {{Category::adresse, "12 rue des Lilas\nRésidence Les Pins, LYON"}}},
  };
  for (const AddressCase& c : cases) expect_found_alike(c);
}

// A street followed by a full stop and a new sentence or the line's end ends there; an
// address block's lines are each found, the street's and the postcode's with its city.
TEST(StreetAddressAtALineEnd, EndsWithItsSentenceAndLeavesTheBlockWhole) {
  const AddressCase cases[] = {
      {"Page 1, ligne 39 : Madame Claire BERTRAND, 12 rue des Lilas. "
       "Page 1, ligne 40 : Madame Claire BERTRAND, 12 rue des Lilas.",
       {{Category::personne, "Claire BERTRAND"},
        {Category::adresse, "12 rue des Lilas"},
        {Category::personne, "Claire BERTRAND"},
        {Category::adresse, "12 rue des Lilas"}}},
      {"Page 1, ligne 40 : Madame Claire BERTRAND, 12 rue des Lilas.\n"
       "Page 2, ligne 1 : Madame Claire BERTRAND, 12 rue des Lilas.",
       {{Category::personne, "Claire BERTRAND"},
        {Category::adresse, "12 rue des Lilas"},
        {Category::personne, "Claire BERTRAND"},
        {Category::adresse, "12 rue des Lilas"}}},
      {"12 rue des Lilas\n29000 Quimper",
       {{Category::adresse, "12 rue des Lilas"}, {Category::lieu, "29000 Quimper"}}},
      {"12 rue des Lilas,\n29000 Quimper",
       {{Category::adresse, "12 rue des Lilas"}, {Category::lieu, "29000 Quimper"}}},
      {"Madame Claire BERTRAND\n12 rue des Lilas\nRésidence Les Pins, bât. B\n29000 Quimper",
       {{Category::personne, "Claire BERTRAND"},
        {Category::adresse, "12 rue des Lilas\nRésidence Les Pins"},
        {Category::lieu, "29000 Quimper"}}},
  };
  for (const AddressCase& c : cases) expect_found_alike(c);
}

struct Named {
  Category category;
  std::string text;
  std::string owner;  // the known value whose key it carries
  friend bool operator==(const Named&, const Named&) = default;
};

void PrintTo(const Named& named, std::ostream* os) {
  *os << category_key(named.category) << " « " << named.text << " » of " << named.owner;
}

struct SharedSurnameCase {
  std::vector<std::string> paragraphs;
  std::vector<std::string> row;  // a table row: one cell a value
  std::vector<Named> named;      // the persons and companies found, in text order
};

template <typename Found>
std::vector<Named> named_in(const std::vector<Found>& found, const std::vector<Named>& expected) {
  std::vector<Named> named;
  for (const Found& f : found) {
    if (f.category != Category::personne && f.category != Category::societe) continue;
    std::string owner = "?";
    for (const Named& e : expected) {
      const std::string key =
          std::string(category_prefix(e.category)) + ":" + text::match_key(e.owner);
      if (f.key == key) owner = e.owner;
    }
    named.push_back({f.category, f.text, owner});
  }
  return named;
}

std::string word_table_row(const std::vector<std::string>& cells) {
  std::string row = "<w:tbl><w:tr>";
  for (const std::string& cell : cells) row += "<w:tc>" + word_paragraph(cell) + "</w:tc>";
  return row + "</w:tr></w:tbl>";
}

// Two known people share a surname: in a line that names one of them in full, the full name
// is claimed whole under that person's key before the other's surname is looked for; a
// surname alone still goes to the first known person, as single words always have.
TEST(NamesSharingASurname, AFullNameIsClaimedBeforeAnotherPersonsSurname) {
  const SharedSurnameCase cases[] = {
      {{"Madame Solène Kerbrat, demanderesse,", "Monsieur Alban Kerbrat, défendeur."},
       {"Alban Kerbrat", "14/05/1980"},
       {{Category::personne, "Solène Kerbrat", "Solène Kerbrat"},
        {Category::personne, "Alban Kerbrat", "Alban Kerbrat"},
        {Category::personne, "Alban Kerbrat", "Alban Kerbrat"}}},
      {{"Monsieur Alban Kerbrat, défendeur,", "Madame Solène Kerbrat, demanderesse."},
       {"Solène Kerbrat", "02/03/1982"},
       {{Category::personne, "Alban Kerbrat", "Alban Kerbrat"},
        {Category::personne, "Solène Kerbrat", "Solène Kerbrat"},
        {Category::personne, "Solène Kerbrat", "Solène Kerbrat"}}},
      {{"Madame Marie Kerbrat, demanderesse,", "Monsieur Paul Kerbrat, défendeur."},
       {"Paul Kerbrat", "14/05/1980"},
       {{Category::personne, "Marie Kerbrat", "Marie Kerbrat"},
        {Category::personne, "Paul Kerbrat", "Paul Kerbrat"},
        {Category::personne, "Paul Kerbrat", "Paul Kerbrat"}}},
      {{"La société KERBRAT IMMOBILIER SAS loue à", "Monsieur Alban Kerbrat, preneur."},
       {"Alban Kerbrat", "14/05/1980"},
       {{Category::societe, "KERBRAT IMMOBILIER", "KERBRAT IMMOBILIER"},
        {Category::personne, "Alban Kerbrat", "Alban Kerbrat"},
        {Category::personne, "Alban Kerbrat", "Alban Kerbrat"}}},
      {{"Madame Solène Kerbrat, demanderesse,", "Monsieur Alban Kerbrat, défendeur."},
       {"Kerbrat", "14/05/1980"},
       {{Category::personne, "Solène Kerbrat", "Solène Kerbrat"},
        {Category::personne, "Alban Kerbrat", "Alban Kerbrat"},
        {Category::personne, "Kerbrat", "Solène Kerbrat"}}},
  };
  for (const SharedSurnameCase& c : cases) {
    SCOPED_TRACE(c.paragraphs.front() + " / " + c.row.front());
    std::string page;
    for (const std::string& paragraph : c.paragraphs) page += paragraph + "\n";
    for (const std::string& cell : c.row) page += cell + " ";
    EXPECT_EQ(named_in(detect(page, {}), c.named), c.named) << "page text";

    const std::vector<document::Detection> word = office_detections(
        word_document(c.paragraphs, word_table_row(c.row)), document::DocumentKind::word);
    EXPECT_EQ(named_in(word, c.named), c.named) << "Word paragraphs and table";

    std::vector<std::vector<std::string>> rows;
    for (const std::string& paragraph : c.paragraphs) rows.push_back({paragraph});
    rows.push_back(c.row);
    const std::vector<document::Detection> cells =
        office_detections(workbook(rows), document::DocumentKind::excel);
    EXPECT_EQ(named_in(cells, c.named), c.named) << "workbook cells";
  }
}

}  // namespace
}  // namespace zephane::detect
