/*
 * Checks which French label a part of an Office package gets from the kind of document and the
 * part's name. One table pairs a kind and a name with the expected label, and a single loop puts
 * each row through part_label.
 */
#include <gtest/gtest.h>

#include "zephane/office/text_blocks.h"

namespace zephane::office {
namespace {

TEST(TextBlocks, PartLabels) {
  struct Case {
    document::DocumentKind kind;
    const char* name;
    const char* label;
  };
  // The kind counts as much as the name: the last two rows use paths of a Word part and a
  // worksheet, yet expect an empty label because the kind is text or delimited. The directory
  // counts too, since word/glossary/document.xml is not labelled like word/document.xml. A
  // worksheet name without digits has the number 0, hence "Feuille 0" for feuille.xml.
  const Case cases[] = {
      {document::DocumentKind::word, "word/document.xml", "Document"},
      {document::DocumentKind::word, "word/header2.xml", "En-tête"},
      {document::DocumentKind::word, "word/footer1.xml", "Pied de page"},
      {document::DocumentKind::word, "word/footnotes.xml", "Notes de bas de page"},
      {document::DocumentKind::word, "word/endnotes.xml", "Notes de fin"},
      {document::DocumentKind::word, "word/commentsExtended.xml", "Commentaires"},
      {document::DocumentKind::word, "word/glossary/document.xml", "Autre contenu"},
      {document::DocumentKind::excel, "xl/sharedStrings.xml", "Cellules"},
      {document::DocumentKind::excel, "xl/worksheets/sheet3.xml", "Feuille 3"},
      {document::DocumentKind::excel, "xl/worksheets/feuille.xml", "Feuille 0"},
      {document::DocumentKind::excel, "xl/comments1.xml", "Commentaires"},
      {document::DocumentKind::excel, "xl/threadedComments/threadedComment1.xml", "Commentaires"},
      {document::DocumentKind::excel, "xl/workbook.xml", "Autre contenu"},
      {document::DocumentKind::powerpoint, "ppt/slides/slide7.xml", "Diapositive 7"},
      {document::DocumentKind::powerpoint, "ppt/notesSlides/notesSlide7.xml",
       "Notes de la diapositive 7"},
      {document::DocumentKind::powerpoint, "ppt/slideLayouts/slideLayout2.xml",
       "Masques des diapositives"},
      {document::DocumentKind::powerpoint, "ppt/commentAuthors.xml", "Commentaires"},
      {document::DocumentKind::powerpoint, "ppt/notesMasters/notesMaster1.xml", "Autre contenu"},
      {document::DocumentKind::text, "word/document.xml", ""},
      {document::DocumentKind::delimited, "xl/worksheets/sheet1.xml", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(part_label(c.kind, c.name), c.label);
  }
}

}  // namespace
}  // namespace zephane::office
