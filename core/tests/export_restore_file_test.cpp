#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office_package_builders.h"
#include "pdf_readers.h"
#include "pdf_test_support.h"
#include "restore_test_support.h"
#include "zephane/export/restore_file.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"

namespace zephane::exporting {
namespace {

using table::Correspondence;
using table::RestoreReport;

const std::vector<Correspondence> entries = {{"[PERSONNE_1]", "Nom de personne", {"Jean Dupont"}}};

Result<table::RestoredFile> restore_named(const std::string& name, const std::string& bytes) {
  const pdf::testing::TempFolder dir;
  return restore_file(pdf::testing::shared_engine(), dir.write(name, bytes), entries);
}

TEST(RestoreFile, PicturesAndOtherFormatsAreRefused) {
  const std::vector<std::pair<std::string, std::string_view>> cases = {
      {"photo.jpeg", image_restore_message},       {"scan.TIFF", image_restore_message},
      {"logo.webp", image_restore_message},        {"archive.zip", restorable_formats_message},
      {"contrat.doc", restorable_formats_message}, {"sans_extension", restorable_formats_message},
      {".csv", restorable_formats_message},        {"classeur.xls", restorable_formats_message},
  };
  for (const auto& [name, message] : cases) {
    const auto restored = restore_named(name, "[PERSONNE_1]");
    ASSERT_FALSE(restored) << name;
    EXPECT_EQ(restored.error(), message) << name;
  }
}

TEST(RestoreFile, AMissingFileIsAReadFailureWhateverItsExtension) {
  const pdf::testing::TempFolder dir;
  for (const char* name : {"absent.pdf", "absent.zip"}) {
    const auto restored = restore_file(pdf::testing::shared_engine(), dir.path() / name, entries);
    ASSERT_FALSE(restored);
    EXPECT_TRUE(restored.error().starts_with("Lecture impossible : ")) << restored.error();
  }
}

TEST(RestoreFile, EachKindGoesToItsRestorer) {
  const std::string pdf =
      pdf::testing::one_page_pdf({.content = "BT /F1 12 Tf 72 700 Td ([PERSONNE_1]) Tj ET"});
  const auto restored_pdf = restore_named("rapport.PDF", pdf);
  ASSERT_TRUE(restored_pdf) << restored_pdf.error();
  EXPECT_NE(pdf::testing::pdftotext_of(restored_pdf->bytes).find("Jean Dupont"), std::string::npos);

  for (const char* name : {"notes.TXT", "liste.csv", "lisez-moi.md", "export.tsv", "page.html"}) {
    const auto restored = restore_named(name, "Nom : [PERSONNE_1]\n");
    ASSERT_TRUE(restored) << name << ": " << restored.error();
    EXPECT_EQ(restored->bytes, "Nom : Jean Dupont\n") << name;
    EXPECT_EQ(restored->report, (RestoreReport{.replaced = 1, .unknown = {}}));
  }

  // Macro-enabled packages, as the export writes them.
  const std::vector<std::pair<std::string, std::vector<office::ZipEntry>>> packages = {
      {"contrat.docm",
       {{"word/document.xml",
         office::testing::word_part(
             "document",
             "<w:body>" + office::testing::word_paragraphs({"[PERSONNE_1]"}) + "</w:body>")}}},
      {"classeur.xlsm",
       office::testing::workbook_members({{"Clients", office::testing::shared_cell("A1", 0)}},
                                         {"[PERSONNE_1]"})},
      {"diaporama.pptm",
       {{"ppt/presentation.xml", "<p:presentation xmlns:p=\"urn:p\"/>"},
        {"ppt/slides/slide1.xml", office::testing::slide_part("sld", {"[PERSONNE_1]"})}}},
  };
  for (const auto& [name, members] : packages) {
    const auto restored = restore_named(name, office::testing::make_package(members));
    ASSERT_TRUE(restored) << name << ": " << restored.error();
    EXPECT_EQ(restored->report.replaced, 1u) << name;
    const document::DocumentKind kind = name.ends_with("docm") ? document::DocumentKind::word
                                        : name.ends_with("xlsm")
                                            ? document::DocumentKind::excel
                                            : document::DocumentKind::powerpoint;
    const auto document = office::read_office_document(restored->bytes, kind);
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ(office::document_blocks(*document).front().text, "Jean Dupont") << name;
  }
}

}  // namespace
}  // namespace zephane::exporting
