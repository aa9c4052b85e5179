// PDFs as users' files are: cut short by a copy that stopped, with cross-reference
// sections that loop or name themselves, with a broken page tree, with damaged streams or
// font programs, or with only their attachments encrypted. Those in which no page can be
// found are refused at opening and at restoring; those whose pages other readers or a walk
// of their objects find are read with them; a damaged file is never restored as if it were
// whole, and its opening names the pages it could not read whole. The contacts letters come
// from core/tests/fixtures/letter/ (export_damaged_font_test.cpp says how they were made).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "damaged_pdfs.h"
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

// `pdf` with a newer cross-reference section appended that lists the catalogue and the page
// tree where they stand and names itself as the section before it: what the pages draw is
// in no section that is read.
std::string with_self_pointing_section(const std::string& pdf) {
  static const std::regex tree_object("(\\d+) 0 obj\n<</Type /(Catalog|Pages|Page)\n");
  std::map<std::size_t, std::size_t> offsets;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), tree_object);
       it != std::sregex_iterator(); ++it) {
    offsets[std::stoul((*it)[1])] = static_cast<std::size_t>(it->position());
  }
  const std::size_t trailer = pdf.rfind("trailer");
  const std::string size = std::to_string(std::stoul(pdf.substr(pdf.find("/Size", trailer) + 5)));
  const std::string root = std::to_string(std::stoul(pdf.substr(pdf.find("/Root", trailer) + 5)));
  std::string section = "xref\n";
  for (const auto& [number, offset] : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    section += std::to_string(number) + " 1\n" + entry;
  }
  const std::string self = std::to_string(pdf.size());
  return pdf + section + "trailer\n<</Size " + size + "/Root " + root + " 0 R/Prev " + self +
         ">>\nstartxref\n" + self + "\n%%EOF\n";
}

// `pdf` with the data of every stream damaged, as a failing disk or copy leaves it.
std::string with_every_stream_damaged(std::string pdf) {
  static const std::regex stream_start("[^d]stream\r?\n");
  std::vector<std::size_t> starts;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), stream_start);
       it != std::sregex_iterator(); ++it) {
    starts.push_back(static_cast<std::size_t>(it->position() + it->length()));
  }
  for (const std::size_t start : starts) {
    const std::size_t end = pdf.find("endstream", start);
    for (std::size_t i = start + 2; i + 2 < end; i += 7) pdf[i] = static_cast<char>(pdf[i] ^ 0x5A);
  }
  return pdf;
}

// `pdf` with `from` replaced by `to` of the same length, so that no offset moves.
std::string with_replaced(std::string pdf, std::string_view from, std::string_view to) {
  const std::size_t at = pdf.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(from.size(), to.size());
  if (at != std::string::npos) pdf.replace(at, from.size(), to);
  return pdf;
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

// What the table of cross-references gives of these files has pages without their content,
// or no page: the table rebuilt from the objects finds them, as other readers do.
TEST(BrokenPdf, PagesBehindFaultyCrossReferencesAreFoundReadAndMasked) {
  struct Case {
    const char* name;
    std::string (*damage)(const std::string&);
  };
  const std::vector<Case> cases = {
      {"sections that loop", with_looping_sections},
      {"a section that names itself as the one before it", with_self_pointing_section},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path damaged = folder.write("endommage.pdf", c.damage(real_pdf()));
    // Other readers find every page and its text.
    EXPECT_TRUE(pdfinfo_says(damaged, "Pages:           30"));
    EXPECT_NE(pdf::testing::pdftotext_of(read_file(damaged)).find("Compte rendu numéro 30"),
              std::string::npos);

    CommandHarness commands;
    const Json opened = answer_of(commands.call("ouvrir_document", {{"path", damaged}}));
    ASSERT_EQ(opened["analysis"]["pages"].size(), 30u);
    Json ids = Json::array();
    for (const Json& detection : opened["analysis"]["detections"]) ids.push_back(detection["id"]);
    EXPECT_GE(ids.size(), 30u);

    const fs::path output = folder.path() / "endommage-masque.pdf";
    const Json result = answer_of(
        commands.call("exporter", {{"ids", ids}, {"mode", "masquer"}, {"destination", output}}));
    EXPECT_EQ(result["verification"]["ok"], true);
    const std::string text = pdf::testing::pdftotext_of(read_file(output));
    EXPECT_NE(text.find("Compte rendu numéro 30"), std::string::npos);
    for (const char* value : {"Dupont", "06 12 34 56 78"}) {
      EXPECT_EQ(text.find(value), std::string::npos) << value;
    }
  }
}

// Page trees that give none of their pages, though every page dictionary is in the file.
TEST(BrokenPdf, PagesTheirTreeLosesAreFoundAmongTheObjects) {
  struct Case {
    const char* name;
    std::string_view from, to;
  };
  const std::vector<Case> cases = {
      {"a tree whose root is a page", "/Pages 69 0 R", "/Pages 2 0 R "},
      {"a page that names itself as its parent", "/Parent 65 0 R", "/Parent 2 0 R "},
      {"a node that lost its kids", "/Kids [65 0 R", "/Kidz [65 0 R"},
      {"a node that lost its count", "/Count 30", "/Cxunt 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path damaged = folder.write("arbre.pdf", with_replaced(real_pdf(), c.from, c.to));
    CommandHarness commands;
    const Json opened = answer_of(commands.call("ouvrir_document", {{"path", damaged}}));
    ASSERT_EQ(opened["analysis"]["pages"].size(), 30u);
    EXPECT_EQ(opened["analysis"]["warnings"], Json::array());
    EXPECT_EQ(opened["analysis"]["detections"].size(), 60u);
  }
}

// The ids of every detection of an opening's analysis.
Json every_id(const Json& opened) {
  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) ids.push_back(detection["id"]);
  return ids;
}

// A page tree that counts ten pages more than the file holds: the file opens with the thirty
// it holds, as other readers show them, names the pages it could not analyse, and its copies
// hold those thirty, their values gone, the answer naming the pages left out; the
// pseudonymised copy is whole and restores every value.
TEST(BrokenPdf, ATreeThatCountsPagesTheFileLacksExportsThePagesItHolds) {
  TempFolder folder;
  const fs::path damaged =
      folder.write("compte.pdf", with_replaced(real_pdf(), "/Count 30", "/Count 40"));
  EXPECT_TRUE(pdfinfo_says(damaged, "Pages:           40"));
  CommandHarness commands;
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", damaged}}));
  ASSERT_EQ(opened["analysis"]["pages"].size(), 30u);
  EXPECT_EQ(opened["analysis"]["warnings"],
            Json::array({"Page 31 impossible à charger (page illisible) : les pages 31 à 40 "
                         "n'ont pas été analysées."}));
  const Json ids = every_id(opened);
  EXPECT_EQ(ids.size(), 60u);

  for (const std::string mode : {"masquer", "pseudonymiser"}) {
    SCOPED_TRACE(mode);
    const fs::path copy = folder.path() / (mode + ".pdf");
    const Json exported =
        answer_of(commands.call("exporter", {{"ids", ids}, {"mode", mode}, {"destination", copy}}));
    EXPECT_EQ(exported["verification"]["ok"], true);
    EXPECT_EQ(exported["report"]["warnings"],
              Json::array({"Page 31 impossible à charger (page illisible) : les pages 31 à 40 "
                           "ne sont pas dans le fichier produit."}));
    EXPECT_TRUE(pdfinfo_says(copy, "Pages:           30"));
    const std::string text = pdf::testing::pdftotext_of(read_file(copy));
    EXPECT_NE(text.find("Compte rendu numéro 30"), std::string::npos);
    for (const char* value : {"Dupont", "06 12 34 56 78"}) {
      EXPECT_EQ(text.find(value), std::string::npos) << value;
    }
    if (mode != "pseudonymiser") continue;
    answer_of(commands.call("utiliser_table_document",
                            {{"document", copy.filename()}, {"entries", exported["table"]}}));
    const Json restored = answer_of(commands.call(
        "restaurer_fichier", {{"source", copy}, {"destination", folder.path() / "r.pdf"}}));
    EXPECT_EQ(restored["replaced"], 60);
  }
}

// A restored copy never lacks what the user cannot see is missing: a pseudonymised PDF whose
// pages or content cannot all be read is refused, and nothing is written.
TEST(BrokenPdf, ADamagedPseudonymisedPdfIsNotRestored) {
  TempFolder folder;
  CommandHarness commands;
  const Json opened =
      answer_of(commands.call("ouvrir_document", {{"path", app_fixture("trente-pages.pdf")}}));
  Json ids = Json::array();
  for (const Json& detection : opened["analysis"]["detections"]) ids.push_back(detection["id"]);
  const fs::path pseudonymised = folder.path() / "pseudonymise.pdf";
  const Json exported = answer_of(commands.call(
      "exporter", {{"ids", ids}, {"mode", "pseudonymiser"}, {"destination", pseudonymised}}));
  answer_of(commands.call("utiliser_table_document",
                          {{"document", "pseudonymise.pdf"}, {"entries", exported["table"]}}));
  const std::string whole = read_file(pseudonymised);

  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut at half", whole.substr(0, whole.size() / 2)},
      {"every stream damaged", with_every_stream_damaged(whole)},
      {"a content stream that fails to decompress",
       pdf::testing::with_page_content_damaged(whole, 1)},
      {"a page the tree lost", pdf::testing::with_last_page_out_of_tree(whole)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path damaged = folder.write("endommage.pdf", c.bytes);
    const fs::path restored = folder.path() / "restaure.pdf";
    const Reply restoring =
        commands.call("restaurer_fichier", {{"source", damaged}, {"destination", restored}});
    EXPECT_FALSE(restoring.ok);
    EXPECT_TRUE(restoring.text.starts_with(unreadable)) << restoring.text;
    EXPECT_FALSE(fs::exists(restored));
  }
  // Each names the page that cannot be restored whole.
  const fs::path content =
      folder.write("contenu.pdf", pdf::testing::with_page_content_damaged(whole, 1));
  EXPECT_EQ(commands
                .call("restaurer_fichier",
                      {{"source", content}, {"destination", folder.path() / "r2.pdf"}})
                .text,
            "PDF illisible : page 2 : contenu incomplet (fichier endommagé ou tronqué)");
  const fs::path lost = folder.write("perdue.pdf", pdf::testing::with_last_page_out_of_tree(whole));
  EXPECT_EQ(
      commands
          .call("restaurer_fichier", {{"source", lost}, {"destination", folder.path() / "r30.pdf"}})
          .text,
      "PDF illisible : page 30 : absente de l'arbre des pages du fichier (fichier "
      "endommagé)");
  // The opening reads what it can of the page and names it, and, in a file so damaged, names
  // the page the tree lost.
  const fs::path both = folder.write(
      "les-deux.pdf",
      pdf::testing::with_page_content_damaged(pdf::testing::with_last_page_out_of_tree(whole), 1));
  const Json opened_damaged = answer_of(commands.call("ouvrir_document", {{"path", both}}));
  const Json& warnings = opened_damaged["analysis"]["warnings"];
  const auto warns = [&](std::string_view start) {
    return std::ranges::any_of(
        warnings, [&](const Json& w) { return w.get<std::string>().starts_with(start); });
  };
  EXPECT_EQ(opened_damaged["analysis"]["pages"].size(), 29u);
  EXPECT_TRUE(warns("Page(s) lue(s) en partie : 2. ")) << warnings.dump();
  EXPECT_TRUE(
      warns("Page 30 absente de l'arbre des pages du fichier (fichier endommagé) : elle "
            "n'a pas été analysée."))
      << warnings.dump();
  // The file whole restores every label of its thirty pages.
  const Json report = answer_of(commands.call(
      "restaurer_fichier", {{"source", pseudonymised}, {"destination", folder.path() / "r.pdf"}}));
  EXPECT_EQ(report["replaced"], 60);
}

// The e-mail addresses of the contacts letters that pdftotext reads, in any order.
std::set<std::string> emails_in(const std::string& text) {
  static const std::regex email("[a-z.]+@exemple\\.fr");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), email);
       it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

// A letter whose font program lost a byte reads as the intact one: every address is found,
// both modes leave none readable, the opening names the page, and the pseudonymised copy,
// which keeps the damaged font, restores whole.
TEST(BrokenPdf, ALetterWithADamagedFontProgramIsReadNamedAndLeavesNoValue) {
  for (const auto& [fixture, place] :
       {std::pair{"contacts-chromium.pdf", 0.45}, std::pair{"contacts-soffice.pdf", 0.35}}) {
    SCOPED_TRACE(fixture);
    TempFolder folder;
    const std::string intact = read_file(core_fixture(std::string("letter/") + fixture));
    const std::set<std::string> emails = emails_in(pdf::testing::pdftotext_of(intact));
    ASSERT_EQ(emails.size(), 20u);
    const fs::path damaged =
        folder.write("contacts.pdf", pdf::testing::with_font_program_damaged(intact, place));
    CommandHarness commands;
    const Json opened = answer_of(commands.call("ouvrir_document", {{"path", damaged}}));
    EXPECT_EQ(opened["analysis"]["warnings"].size(), 1u);
    EXPECT_TRUE(opened["analysis"]["warnings"][0].get<std::string>().starts_with(
        "Page(s) dont une police est illisible : 1. "));
    std::size_t found = 0;
    for (const Json& detection : opened["analysis"]["detections"]) {
      if (detection["category"] == "email") ++found;
    }
    EXPECT_EQ(found, emails.size());

    for (const char* mode : {"masquer", "pseudonymiser"}) {
      SCOPED_TRACE(mode);
      const fs::path output = folder.path() / (std::string(mode) + ".pdf");
      const Json exported = answer_of(commands.call(
          "exporter", {{"ids", every_id(opened)}, {"mode", mode}, {"destination", output}}));
      EXPECT_EQ(exported["verification"]["ok"], true);
      const std::string text = pdf::testing::pdftotext_of(read_file(output));
      EXPECT_EQ(emails_in(text), std::set<std::string>()) << text;
      for (const char* surname : {"Girard", "Lefebvre", "Masson"}) {
        EXPECT_EQ(text.find(surname), std::string::npos) << surname;
      }
      if (std::string(mode) == "pseudonymiser") {
        answer_of(commands.call("utiliser_table_document", {{"document", "pseudonymiser.pdf"},
                                                            {"entries", exported["table"]}}));
        const fs::path restored = folder.path() / "restaure.pdf";
        const Json report = answer_of(
            commands.call("restaurer_fichier", {{"source", output}, {"destination", restored}}));
        EXPECT_EQ(report["replaced"], opened["analysis"]["detections"].size());
        EXPECT_EQ(emails_in(pdf::testing::pdftotext_of(read_file(restored))), emails);
      }
    }
  }
}

// A file encrypted with the empty user password and restrictions, an empty section appended
// that names itself as the one before it: it opens as the file whole, and its masked copy
// leaves no address readable.
TEST(BrokenPdf, AnEncryptedPdfBehindASelfPointingSectionReadsAsWhole) {
  TempFolder folder;
  const fs::path plain = core_fixture("letter/contacts-chromium.pdf");
  const fs::path restricted = folder.path() / "restreint.pdf";
  pdf::testing::command_output("qpdf --encrypt '' proprio 256 --print=none --modify=none -- " +
                               quoted(plain) + " " + quoted(restricted) + " 2>&1");
  ASSERT_TRUE(fs::exists(restricted));
  const fs::path damaged = folder.write(
      "endommage.pdf", pdf::testing::with_empty_self_pointing_section(read_file(restricted)));
  CommandHarness commands;
  const Json whole = answer_of(commands.call("ouvrir_document", {{"path", restricted}}));
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", damaged}}));
  EXPECT_EQ(opened["analysis"]["pages"], whole["analysis"]["pages"]);
  EXPECT_EQ(opened["analysis"]["detections"].size(), whole["analysis"]["detections"].size());
  EXPECT_GE(opened["analysis"]["detections"].size(), 60u);

  const fs::path output = folder.path() / "masque.pdf";
  const Json exported = answer_of(commands.call(
      "exporter", {{"ids", every_id(opened)}, {"mode", "masquer"}, {"destination", output}}));
  EXPECT_EQ(exported["verification"]["ok"], true);
  const std::string text = pdf::testing::pdftotext_of(read_file(output));
  EXPECT_NE(text.find("courriel"), std::string::npos) << text;
  EXPECT_EQ(emails_in(text), std::set<std::string>()) << text;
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
