#include "zephane/document/analysis_json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "zephane/document/analysis.h"
#include "zephane/intake/intake.h"
#include "zephane/text/json_literals.h"

namespace zephane::pdf {
namespace {

std::string float_json(float value) {
  std::string out;
  text::append_json_float(out, value);
  return out;
}

TEST(AnalysisJson, FloatsAreShortestRoundTripAndNullWhenNotFinite) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* json;
  } cases[] = {
      {0.1f, "0.1"},
      {595.28f, "595.28"},
      {595.276f, "595.276"},
      {612.0f, "612.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {-12.5f, "-12.5"},
      {16777217.0f, "16777216.0"},
      {0.000001f, "0.000001"},
      {0.0000015f, "0.0000015"},
      {1e-7f, "1e-7"},
      {1.25e-7f, "1.25e-7"},
      {1e12f, "1000000000000.0"},
      {1.5e13f, "1.5e+13"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {inf, "null"},
      {-inf, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_json(c.value), c.json) << c.json;
}

TEST(AnalysisJson, EveryFiniteFloatReadsBackToItself) {
  std::uint32_t bits = 0x9E3779B9u;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    const float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) continue;
    const std::string json = float_json(value);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(json.c_str(), nullptr)), bits) << json;
  }
}

TEST(AnalysisJson, StringsAreEscapedAndAlwaysValidUtf8) {
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"Élodie « Martin »", "\"Élodie « Martin »\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\tx\r", "\"l1\\nl2\\tx\\r\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"caf\xE9", "\"caf\xEF\xBF\xBD\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    std::string out;
    text::append_json_string(out, c.text);
    EXPECT_EQ(out, c.json);
  }
}

document::Detection pdf_detection() {
  return document::Detection{
      .id = "p1-3",
      .page = 0,
      .char_start = 12,
      .char_end = 24,
      .text = "Jean Dupont",
      .category = detect::Category::personne,
      .category_label = "Nom de personne",
      .reason = "Prénom connu",
      .key = "PERSONNE:jean dupont",
      .rects = {document::Rect{72.5f, 0.0f, 0.1f, 11.25f}},
      .enabled = true,
      .area = std::nullopt,
      .boxes = {document::Box{72.5f, 830.64f, 72.6f, 841.89f}},
      .ocr = true,
      .block = std::nullopt,
      .cell = std::nullopt,
      .general = std::nullopt,
  };
}

constexpr const char* pdf_detection_json =
    R"({"id":"p1-3","page":0,"char_start":12,"char_end":24,"text":"Jean Dupont",)"
    R"("category":"personne","category_label":"Nom de personne","reason":"Prénom connu",)"
    R"("key":"PERSONNE:jean dupont","rects":[{"x":72.5,"y":0.0,"w":0.1,"h":11.25}],)"
    R"("enabled":true,"area":null,"boxes":[[72.5,830.64,72.6,841.89]],"ocr":true,)"
    R"("block":null,"cell":null,"general":null})";

TEST(AnalysisJson, PdfDetectionHasEveryMemberInOrderWithNulls) {
  EXPECT_EQ(detection_json(pdf_detection()), pdf_detection_json);
}

TEST(AnalysisJson, CellDetectionCarriesBlockCellGeneralAndArea) {
  const document::Detection cell{
      .id = "b4-c1",
      .page = 0,
      .char_start = 0,
      .char_end = 4,
      .text = "1985",
      .category = detect::Category::carte_bancaire,
      .category_label = "Carte bancaire",
      .reason = "Colonne",
      .key = "CARTE:1985",
      .rects = {},
      .enabled = false,
      .area = document::Box{1e-7f, std::numeric_limits<float>::quiet_NaN(), 3.0f, 4.5f},
      .boxes = {},
      .ocr = false,
      .block = 3,
      .cell = "B7",
      .general = "1980-1989",
  };
  EXPECT_EQ(detection_json(cell),
            R"({"id":"b4-c1","page":0,"char_start":0,"char_end":4,"text":"1985",)"
            R"("category":"carte_bancaire","category_label":"Carte bancaire",)"
            R"("reason":"Colonne","key":"CARTE:1985","rects":[],"enabled":false,)"
            R"("area":[1e-7,null,3.0,4.5],"boxes":[],"ocr":false,"block":3,"cell":"B7",)"
            R"("general":"1980-1989"})");
}

TEST(AnalysisJson, PdfAnalysisWithPagesAndEmptyOfficeParts) {
  document::Analysis analysis;
  analysis.pages = {document::PageInfo{0, 595.276f, 841.89f, 1520, 2, true},
                    document::PageInfo{1, 612.0f, 792.0f, 0, 0, false}};
  analysis.detections = {pdf_detection()};
  analysis.warnings = {"Page 2 : aucun texte."};
  analysis.ocr_pages = {0};
  analysis.format = std::string(document::pdf_analysis_format);
  analysis.classification.auto_type = true;
  analysis.classification.auto_profil = true;
  EXPECT_EQ(analysis_json(analysis),
            std::string(R"({"pages":[)"
                        R"({"index":0,"width":595.276,"height":841.89,"char_count":1520,)"
                        R"("image_count":2,"ocr":true},)"
                        R"({"index":1,"width":612.0,"height":792.0,"char_count":0,)"
                        R"("image_count":0,"ocr":false}],"detections":[)") +
                pdf_detection_json +
                R"(],"warnings":["Page 2 : aucun texte."],"ocr_pages":[0],"format":"pdf",)"
                R"("blocks":[],"classification":{"type_id":null,"type_label":null,)"
                R"("sous_type":null,"sous_type_label":null,"resume":null,"profil":null,)"
                R"("profil_label":null,"auto_type":true,"auto_profil":true},"sheets":[]})");
}

TEST(AnalysisJson, OfficeAnalysisWithBlocksClassificationAndSheets) {
  document::Analysis analysis;
  analysis.format = std::string(analysis_format(document::DocumentKind::excel));
  analysis.blocks = {document::TextBlock{0, "Cellules", "Nom"},
                     document::TextBlock{1, "Noms des onglets", "Paie \"2024\""}};
  analysis.classification = doctypes::Classification{
      .type_id = "rh",
      .type_label = "Ressources humaines",
      .sous_type = "bulletin_paie",
      .sous_type_label = "Bulletin de paie",
      .resume = "Salaire",
      .profil = std::nullopt,
      .profil_label = std::nullopt,
      .auto_type = true,
      .auto_profil = false,
  };
  analysis.sheets = {document::SheetView{
      .name = "Paie",
      .hidden = true,
      .rows = 2,
      .cols = 3,
      .cells = {document::CellView{1, 1, "Nom", 0, std::nullopt, std::nullopt},
                document::CellView{2, 3, "12,5", std::nullopt, std::nullopt, std::nullopt},
                document::CellView{2, 1, "a;b", 4, 2, 3}},
      .truncated = true,
      .total_rows = 1200,
  }};
  EXPECT_EQ(analysis_json(analysis),
            R"({"pages":[],"detections":[],"warnings":[],"ocr_pages":[],"format":"xlsx",)"
            R"("blocks":[{"index":0,"label":"Cellules","text":"Nom"},)"
            R"({"index":1,"label":"Noms des onglets","text":"Paie \"2024\""}],)"
            R"("classification":{"type_id":"rh","type_label":"Ressources humaines",)"
            R"("sous_type":"bulletin_paie","sous_type_label":"Bulletin de paie",)"
            R"("resume":"Salaire","profil":null,"profil_label":null,"auto_type":true,)"
            R"("auto_profil":false},"sheets":[{"name":"Paie","hidden":true,"rows":2,)"
            R"("cols":3,"cells":[{"row":1,"col":1,"text":"Nom","block":0},)"
            R"({"row":2,"col":3,"text":"12,5"},)"
            R"({"row":2,"col":1,"text":"a;b","block":4,"start":2,"end":3}],)"
            R"("truncated":true,"total_rows":1200}]})");
}

TEST(AnalysisJson, RecordWritersMatchTheirPlaceInTheAnalysis) {
  EXPECT_EQ(rect_json(document::Rect{1.5f, 2, 3, 4}), R"({"x":1.5,"y":2.0,"w":3.0,"h":4.0})");
  EXPECT_EQ(page_info_json(document::PageInfo{65535, 1, 2, 18446744073709551615u, 3, false}),
            R"({"index":65535,"width":1.0,"height":2.0,"char_count":18446744073709551615,)"
            R"("image_count":3,"ocr":false})");
  EXPECT_EQ(text_block_json(document::TextBlock{7, "", ""}), R"({"index":7,"label":"","text":""})");
  EXPECT_EQ(sheet_view_json(document::SheetView{.name = "Tableau"}),
            R"({"name":"Tableau","hidden":false,"rows":0,"cols":0,"cells":[],)"
            R"("truncated":false,"total_rows":0})");
  EXPECT_EQ(document::classification_json(doctypes::Classification{}).substr(0, 15),
            R"({"type_id":null)");
  const document::CellView cells[] = {{3, 2, "x", std::nullopt, std::nullopt, std::nullopt},
                                      {4, 1, "a;b", 2, 0, 1}};
  EXPECT_EQ(document::cell_views_json(cells),
            R"([{"row":3,"col":2,"text":"x"},{"row":4,"col":1,"text":"a;b","block":2,"start":0,)"
            R"("end":1}])");
  EXPECT_EQ(document::cell_views_json({}), "[]");
}

TEST(AnalysisJson, FormatOfEachDocumentKind) {
  using document::DocumentKind;
  EXPECT_EQ(analysis_format(DocumentKind::word), "docx");
  EXPECT_EQ(analysis_format(DocumentKind::excel), "xlsx");
  EXPECT_EQ(analysis_format(DocumentKind::powerpoint), "pptx");
  EXPECT_EQ(analysis_format(DocumentKind::text), "texte");
  EXPECT_EQ(analysis_format(DocumentKind::delimited), "csv");
}

TEST(InputExtension, KindIsChosenByTheLowerCasedExtensionExactly) {
  using document::DocumentKind;
  const struct {
    const char* extension;
    std::optional<DocumentKind> kind;
  } cases[] = {
      {"docx", DocumentKind::word},
      {"Docm", DocumentKind::word},
      {"XLSX", DocumentKind::excel},
      {"xlsm", DocumentKind::excel},
      {"pptx", DocumentKind::powerpoint},
      {"PPTM", DocumentKind::powerpoint},
      {"txt", DocumentKind::text},
      {"md", DocumentKind::text},
      {"xml", DocumentKind::text},
      {"HTM", DocumentKind::text},
      {"HTML", DocumentKind::text},
      {"json", DocumentKind::text},
      {"csv", DocumentKind::delimited},
      {"TSV", DocumentKind::delimited},
      {".docx", std::nullopt},
      {"docx ", std::nullopt},
      {"pdf", std::nullopt},
      {"xls", std::nullopt},
      {"ods", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(intake::document_kind_from_extension(c.extension), c.kind) << c.extension;
}

}  // namespace
}  // namespace zephane::pdf
