// A letter as an office suite writes it to PDF from a Word document, masked: only the
// treated words may leave its text.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "office_output_fixtures.h"
#include "office_test_support.h"
#include "pdf_readers.h"
#include "pdf_redactions.h"
#include "zephane/pdf/masking_writer.h"

namespace zephane::exporting {
namespace {

using document::ExportMode;
using document::Redaction;
using office::testing::run_command;
using pdf::testing::pdftotext_of;
using pdf::testing::quoted;
using pdf::testing::TempFolder;

// One paragraph of the letter, as letter_docx writes it. A case that gives only runs, such as
// {{"Monsieur,"}}, keeps the left alignment; alignment goes unchanged into w:jc, so it must be a
// value WordprocessingML knows, such as "right" or "both".
struct Paragraph {
  std::vector<std::string> runs;  // bold from the second run on, a tab between runs
  std::string alignment = "left";
};

// Builds a package of just three parts: the content types, the root relationship and the document
// it points to. Run texts are pasted into the markup unescaped, so they must not hold "&" or "<".
std::string letter_docx(const std::vector<Paragraph>& paragraphs) {
  namespace xml = office::testing::xml;
  std::string body;
  for (const Paragraph& paragraph : paragraphs) {
    body += "<w:p><w:pPr><w:jc w:val=\"" + paragraph.alignment + "\"/></w:pPr>";
    for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
      if (i > 0) body += "<w:r><w:tab/></w:r>";
      // The leading std::string makes each + a concatenation; two bare literals could not be
      // added. w:sz counts half-points, so 22 is 11 pt, and xml:space keeps spaces at the ends of
      // a run.
      body += std::string("<w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/>") +
              (i > 0 ? "<w:b/>" : "") + "<w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">" +
              paragraph.runs[i] + "</w:t></w:r>";
    }
    body += "</w:p>";
  }
  // Page measures are in twentieths of a point: 11906 by 16838 is A4, and a margin of 1417 is
  // about 2.5 cm. The section properties must come last in the body.
  const std::string document =
      std::string(xml::declaration) + "<w:document" + xml::ns("w", xml::w) + "><w:body>" + body +
      "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
      "w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
      "</w:sectPr></w:body></w:document>";
  return office::testing::make_package(
      {{"[Content_Types].xml",
        xml::content_types(
            {{"word/document.xml", xml::office_type("wordprocessingml.document.main")}})},
       {"_rels/.rels", xml::relationships({{"rId1", "officeDocument", "word/document.xml"}})},
       {"word/document.xml", document}});
}

// Splits at white space only, so punctuation stays with its word: "Monsieur" and "Monsieur," are
// counted apart. Order and line breaks do not matter to the comparison.
std::map<std::string, int> word_counts(const std::string& text) {
  std::map<std::string, int> counts;
  std::istringstream words(text);
  for (std::string word; words >> word;) ++counts[word];
  return counts;
}

TEST(ConvertedLetter, MaskingRemovesExactlyTheTreatedWords) {
  // An independent reader missing fails the test: scripts/setup installs it.
  ASSERT_EQ(run_command("command -v soffice >/dev/null 2>&1").status, 0)
      << "LibreOffice (soffice) is missing";
  const TempFolder folder;
  const auto docx = folder.write(
      "lettre.docx",
      letter_docx({{{"Cabinet Martin et Associés"}},
                   {{"Monsieur Jean DURAND"}},
                   {{"12 rue des Lilas"}},
                   {{"69003 Lyon"}},
                   {{"Tél. : 04 78 62 15 90"}},
                   {{"Courriel : jean.durand@exemple.fr"}},
                   {{"Dossier suivi par", "Sophie LEFEBVRE"}},
                   {{"Lyon, le 3 mars 2024"}, "right"},
                   {{"Monsieur,"}},
                   {{"Nous accusons réception de votre courrier concernant le dossier de Madame "
                     "Sophie LEFEBVRE et vous prions de trouver ci-joint les pièces demandées, "
                     "à retourner signées au 12 rue des Lilas avant la fin du mois."},
                    "both"},
                   {{"Veuillez agréer, Monsieur, l'expression de nos salutations distinguées."}}}));
  // A profile of its own keeps the conversion apart from the user's settings and from an office
  // already running, which would otherwise take over the command.
  const std::string profile = "file://" + (folder.path() / "profil").string();
  const auto converted =
      run_command("soffice -env:UserInstallation=" + profile + " --headless --convert-to pdf " +
                  "--outdir " + quoted(folder.path()) + " " + quoted(docx) + " 2>&1");
  ASSERT_EQ(converted.status, 0) << converted.out;
  const std::string pdf = pdf::testing::read_file(folder.path() / "lettre.pdf");

  // "69003" is only part of its line, so "Lyon" must survive beside it. "12 rue des Lilas" and
  // "Sophie LEFEBVRE" each stand twice, the second time inside the justified paragraph.
  const std::vector<std::string> treated = {"12 rue des Lilas", "69003",
                                            "04 78 62 15 90",   "jean.durand@exemple.fr",
                                            "Jean DURAND",      "Sophie LEFEBVRE"};
  const std::vector<pdf::PageChar> chars = pdf::testing::chars_of(pdf);
  std::vector<Redaction> redactions;
  std::map<std::string, int> expected = word_counts(pdftotext_of(pdf));
  for (const std::string& value : treated) {
    // Each place found takes the words of its value off once: two places of "12 rue des Lilas"
    // lower "Lilas" by 2. This holds because no treated value touches punctuation in the letter;
    // "Lilas," would be counted under another key.
    for (const Redaction& redaction : pdf::testing::every_redaction_of(chars, value)) {
      redactions.push_back(redaction);
      for (const auto& [word, count] : word_counts(value)) expected[word] -= count;
    }
  }
  // word_counts never yields a zero, so a word wholly removed must lose its entry for the maps to
  // be equal. A negative count stays and fails the comparison.
  std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });

  const auto masked =
      pdf::write_masked_pdf(pdf::testing::shared_engine(), pdf, redactions, ExportMode::masquer);
  ASSERT_TRUE(masked) << masked.error();
  // Equality checks both directions: a treated word left behind gives a count too high, and a
  // neighbour lost with it gives one too low.
  EXPECT_EQ(word_counts(pdftotext_of(masked->bytes)), expected);
}

}  // namespace
}  // namespace zephane::exporting
