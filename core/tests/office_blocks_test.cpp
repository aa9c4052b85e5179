#include <gtest/gtest.h>

#include "zephane/office/text_blocks.h"

namespace zephane::office {
namespace {

TEST(TextBlocks, PartLabels) {
  struct Case {
    DocumentKind kind;
    const char* name;
    const char* label;
  };
  const Case cases[] = {
      {DocumentKind::word, "word/document.xml", "Document"},
      {DocumentKind::word, "word/header2.xml", "En-tête"},
      {DocumentKind::word, "word/footer1.xml", "Pied de page"},
      {DocumentKind::word, "word/footnotes.xml", "Notes de bas de page"},
      {DocumentKind::word, "word/endnotes.xml", "Notes de fin"},
      {DocumentKind::word, "word/commentsExtended.xml", "Commentaires"},
      {DocumentKind::word, "word/glossary/document.xml", "Autre contenu"},
      {DocumentKind::excel, "xl/sharedStrings.xml", "Cellules"},
      {DocumentKind::excel, "xl/worksheets/sheet3.xml", "Feuille 3"},
      {DocumentKind::excel, "xl/worksheets/feuille.xml", "Feuille 0"},
      {DocumentKind::excel, "xl/comments1.xml", "Commentaires"},
      {DocumentKind::excel, "xl/threadedComments/threadedComment1.xml", "Commentaires"},
      {DocumentKind::excel, "xl/workbook.xml", "Autre contenu"},
      {DocumentKind::powerpoint, "ppt/slides/slide7.xml", "Diapositive 7"},
      {DocumentKind::powerpoint, "ppt/notesSlides/notesSlide7.xml", "Notes de la diapositive 7"},
      {DocumentKind::powerpoint, "ppt/slideLayouts/slideLayout2.xml", "Masques des diapositives"},
      {DocumentKind::powerpoint, "ppt/commentAuthors.xml", "Commentaires"},
      {DocumentKind::powerpoint, "ppt/notesMasters/notesMaster1.xml", "Autre contenu"},
      {DocumentKind::text, "word/document.xml", ""},
      {DocumentKind::delimited, "xl/worksheets/sheet1.xml", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(part_label(c.kind, c.name), c.label);
  }
}

}  // namespace
}  // namespace zephane::office
