// The values the readers give for what the page sends.

#include "common/json_kinds.h"

#include <gtest/gtest.h>

#include "command/command_arguments.h"
#include "command/command_records.h"

namespace zephane::app {
namespace {

template <typename Arguments>
Arguments read_ok(Result<Arguments> (*read)(const ArgumentReader&), const char* command,
                  const char* arguments) {
  const Json json = Json::parse(arguments);
  auto read_value = read(ArgumentReader(command, json));
  EXPECT_TRUE(read_value.has_value()) << read_value.error();
  return std::move(read_value).value_or(Arguments{});
}

TEST(ArgumentValues, ReadIntegersAsFloatsAndRoundToSinglePrecision) {
  const auto frame = read_ok(read_selection_manuelle_arguments, "selection_manuelle",
                             R"({"page": 3, "x": 12, "y": 0.1, "w": 1e-7, "h": 16777217,
                                 "arrivee": [2, 3.5]})");
  EXPECT_EQ(frame.page, 3);
  EXPECT_EQ(frame.x, 12.0f);
  EXPECT_EQ(frame.y, 0.1f);
  EXPECT_EQ(frame.w, 1e-7f);
  EXPECT_EQ(frame.h, 16777216.0f);
  EXPECT_FALSE(frame.depart.has_value());
  EXPECT_EQ(frame.arrivee, (Point{2.0f, 3.5f}));
}

TEST(ArgumentValues, ReadAbsentAndNullOptionalsAsTheirEmptyValue) {
  const auto forced =
      read_ok(read_exporter_arguments, "exporter",
              R"({"ids": ["d1"], "mode": {"pseudonymiser": null}, "destination": "/o.pdf",
                  "forcer": true})");
  EXPECT_TRUE(forced.forcer);
  EXPECT_EQ(forced.mode, ExportMode::pseudonymiser);
  for (const char* forcer : {R"(, "forcer": null)", R"(, "forcer": false)", ""}) {
    const std::string text =
        std::string(R"({"ids": [], "mode": "masquer", "destination": "/o.pdf")") + forcer + "}";
    const auto arguments = read_ok(read_exporter_arguments, "exporter", text.c_str());
    EXPECT_FALSE(arguments.forcer) << forcer;
    EXPECT_EQ(arguments.mode, ExportMode::masquer);
  }
  const auto opened = read_ok(read_ouvrir_document_arguments, "ouvrir_document",
                              R"({"path": "/a.pdf", "termes": null})");
  EXPECT_TRUE(opened.termes.empty());
  const auto saved = read_ok(read_enregistrer_table_arguments, "enregistrer_table",
                             R"({"destination": "/t.csv", "motDePasse": null})");
  EXPECT_FALSE(saved.mot_de_passe.has_value());
}

TEST(ArgumentValues, ReadRecordsFromObjectsOrArraysInMemberOrder) {
  const auto all = read_ok(read_exporter_tous_arguments, "exporter_tous",
                           R"({"choix": [[4, ["d1", "m2"]], {"ids": [], "id": 5, "x": 0}],
                               "mode": "masquer", "dossier": "/d",
                               "tables": {"format": "zptable", "separees": true}})");
  EXPECT_EQ(all.choix, (std::vector<TabChoice>{{4, {"d1", "m2"}}, {5, {}}}));
  ASSERT_TRUE(all.tables.has_value());
  EXPECT_EQ(*all.tables, (TablesChoice{true, "zptable", std::nullopt}));

  const auto cells = read_ok(read_selection_cellules_arguments, "selection_cellules",
                             R"({"onglet": 1, "cellules": ["B2"], "categorie": "carte_bancaire",
                                 "regle": "annee"})");
  EXPECT_EQ(cells.categorie, Category::carte_bancaire);
  EXPECT_EQ(cells.regle, "annee");

  const auto report = read_ok(read_enregistrer_rapport_lot_arguments, "enregistrer_rapport_lot",
                              R"({"destination": "/r.csv", "resume": {"table": [],
                                  "items": [{"source": "/a.pdf", "name": "a.pdf",
                                  "status": "a_relire", "message": "m", "detections": 2,
                                  "treated": 1, "warnings": ["w"]}]}})");
  ASSERT_EQ(report.resume.items.size(), 1u);
  EXPECT_EQ(report.resume.items[0].status, BatchStatus::a_relire);
  EXPECT_FALSE(report.resume.items[0].output.has_value());
}

}  // namespace
}  // namespace zephane::app
