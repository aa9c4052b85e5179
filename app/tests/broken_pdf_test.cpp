// PDFs as users' files are: cut short by a copy that stopped, with cross-reference
// sections that loop, or with only their attachments encrypted. Those in which no page can
// be found are refused at opening and at restoring; those whose pages other readers find
// are read with them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view unreadable = "PDF illisible : ";

std::string real_pdf() { return read_file(app_fixture("trente-pages.pdf")); }

// Whether poppler's pdfinfo prints `line` about `file`.
bool pdfinfo_says(const fs::path& file, std::string_view line) {
  return pdf::testing::command_output("pdfinfo " + quoted(file) + " 2>/dev/null").find(line) !=
         std::string::npos;
}

// `pdf` with a newer cross-reference section appended that frees its catalogue, and whose
// chain of sections loops: the newest names the original as the one before it, and the
// original names the newest.
std::string with_looping_sections(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref");
  const std::size_t original = std::stoul(pdf.substr(startxref + 9));
  const std::size_t trailer = pdf.rfind("trailer");
  const std::size_t dictionary = pdf.find("<<", trailer) + 2;
  std::size_t newest = pdf.size();
  std::string back_link;
  // The newest section's offset counts the characters of the link to it.
  for (int round = 0; round < 3; ++round) {
    back_link = "/Prev " + std::to_string(newest) + " ";
    newest = pdf.size() + back_link.size();
  }
  const std::size_t catalogue = std::stoul(pdf.substr(pdf.find("/Root", trailer) + 5));
  return pdf.substr(0, dictionary) + back_link + pdf.substr(dictionary) + "xref\n" +
         std::to_string(catalogue) + " 1\n0000000000 65535 f \ntrailer\n<</Size " +
         std::to_string(catalogue + 1) + "/Root " + std::to_string(catalogue) + " 0 R/Prev " +
         std::to_string(original) + ">>\nstartxref\n" + std::to_string(newest) + "\n%%EOF\n";
}

// `pdf` with an update that encrypts its embedded files alone, under a password that is
// not the empty one: streams and strings keep the identity filter.
std::string with_attachments_encrypted(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref");
  const std::string original = std::to_string(std::stoul(pdf.substr(startxref + 9)));
  const std::size_t trailer = pdf.rfind("trailer");
  const std::size_t number = std::stoul(pdf.substr(pdf.find("/Size", trailer) + 5));
  const std::string root = std::to_string(std::stoul(pdf.substr(pdf.find("/Root", trailer) + 5)));
  const std::string object =
      std::to_string(number) +
      " 0 obj\n<</Filter/Standard/V 4/R 4/Length 128/P -4/EncryptMetadata false"
      "/CF<</StdCF<</CFM/AESV2/AuthEvent/EFOpen/Length 16>>>>/StmF/Identity/StrF/Identity"
      "/EFF/StdCF/O<" +
      std::string(64, 'a') + ">/U<" + std::string(64, 'c') + ">>>\nendobj\n";
  char offset[11];
  std::snprintf(offset, sizeof offset, "%010zu", pdf.size());
  const std::string id = "<00112233445566778899aabbccddeeff>";
  return pdf + object + "xref\n" + std::to_string(number) + " 1\n" + offset +
         " 00000 n \ntrailer\n<</Size " + std::to_string(number + 1) + "/Root " + root +
         " 0 R/Encrypt " + std::to_string(number) + " 0 R/ID[" + id + id + "]/Prev " + original +
         ">>\nstartxref\n" + std::to_string(pdf.size() + object.size()) + "\n%%EOF\n";
}

TEST(BrokenPdf, ACopyCutShortWithoutAPageIsRefusedAtOpeningAndAtRestoring) {
  TempFolder folder;
  CommandHarness commands;
  answer_of(commands.call("utiliser_table_document",
                          {{"document", "cut.pdf"},
                           {"entries", Json::array({{"[PERSONNE_1]", "Nom de personne",
                                                     Json::array({"Jean Dupont"})}})}}));
  const std::string pdf = real_pdf();
  // Where other readers find no page either.
  for (const int percent : {5, 15, 25, 55, 65}) {
    SCOPED_TRACE(percent);
    const fs::path cut = folder.write("coupe-" + std::to_string(percent) + ".pdf",
                                      pdf.substr(0, pdf.size() * percent / 100));
    const Reply opened = commands.call("ouvrir_document", {{"path", cut}});
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(opened.text.starts_with(unreadable)) << opened.text;

    const fs::path restored = folder.path() / ("restaure-" + std::to_string(percent) + ".pdf");
    const Reply restoring =
        commands.call("restaurer_fichier", {{"source", cut}, {"destination", restored}});
    EXPECT_FALSE(restoring.ok);
    EXPECT_TRUE(restoring.text.starts_with(unreadable)) << restoring.text;
    EXPECT_FALSE(fs::exists(restored));
  }
}

TEST(BrokenPdf, PagesBehindLoopingSectionsAreFoundReadAndMasked) {
  TempFolder folder;
  const fs::path looping = folder.write("boucle.pdf", with_looping_sections(real_pdf()));
  // Other readers find every page.
  EXPECT_TRUE(pdfinfo_says(looping, "Pages:           30"));

  CommandHarness commands;
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", looping}}));
  ASSERT_EQ(opened["analysis"]["pages"].size(), 30u);
  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) ids.push_back(detection["id"]);
  EXPECT_GE(ids.size(), 30u);

  const fs::path output = folder.path() / "boucle-masque.pdf";
  const Json result = answer_of(
      commands.call("exporter", {{"ids", ids}, {"mode", "masquer"}, {"destination", output}}));
  EXPECT_EQ(result["verification"]["ok"], true);
  const std::string text = pdf::testing::pdftotext_of(read_file(output));
  EXPECT_NE(text.find("Compte rendu"), std::string::npos);
  for (const char* value : {"Dupont", "06 12 34 56 78"}) {
    EXPECT_EQ(text.find(value), std::string::npos) << value;
  }
}

TEST(BrokenPdf, APdfWhoseAttachmentsAloneAreEncryptedOpensWithoutAPassword) {
  TempFolder folder;
  const fs::path attached =
      folder.write("pieces-jointes.pdf", with_attachments_encrypted(real_pdf()));
  EXPECT_TRUE(pdfinfo_says(attached, "Encrypted:       no"));
  CommandHarness commands;
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", attached}}));
  ASSERT_EQ(opened["analysis"]["pages"].size(), 30u);
  EXPECT_GE(opened["analysis"]["detections"].size(), 30u);
}

}  // namespace
}  // namespace zephane::app::testing
