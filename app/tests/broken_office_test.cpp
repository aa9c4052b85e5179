// Office packages as damaged copies leave them, made from packages of Debian's LibreOffice
// (fixtures/README, make_damaged.py): a sheet, a slide or the workbook's shared strings left
// out, a part cut short inside its XML or with a byte changed in its middle. Each opens with
// what can be read, as other readers read it, and names what could not be; its copies hold
// nothing of what was not searched, every part whole; and a package read in part is never
// restored as if it were whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view read_in_part =
    "La fin de leur contenu est endommagée et n'a pas pu être lue : elle n'est ni analysée ni "
    "gardée dans le fichier produit.";

struct Damaged {
  const char* file;
  std::string warning;             // the opening's first
  std::vector<std::string> found;  // the detections' texts, in order
  std::vector<std::string> gone;   // what stood past the damage: in no copy
};

const std::vector<Damaged>& damaged_packages() {
  static const std::vector<Damaged> packages = {
      {"registre-sans-textes.xlsx",
       "Onglet(s) dont les textes sont absents du fichier : « Clients », « Contrats ». Leurs "
       "cellules de texte renvoient à une table que le fichier ne contient pas (fichier "
       "endommagé) : elles sont vides, comme dans les autres tableurs, et n'ont pas été "
       "analysées.",
       {},
       {}},
      {"registre-onglet-absent.xlsx",
       "Onglet(s) absent(s) du fichier : « Contrats ». Le classeur les annonce mais le fichier "
       "ne les contient pas (fichier endommagé) : ils n'ont pas été analysés.",
       {"Claire Fontaine", "claire.fontaine@exemple.fr", "Paul Leroy", "06 12 34 56 78"},
       {}},
      {"registre-coupe.xlsx",
       "Onglet(s) lu(s) en partie : « Clients ». " + std::string(read_in_part),
       {"Claire Fontaine", "claire.fontaine@exemple.fr", "Paul Leroy", "06 12 34 56 78"},
       {}},
      {"dossier-diapositive-absente.pptx",
       "Diapositive(s) absente(s) du fichier : 2. La présentation les annonce mais le fichier "
       "ne les contient pas (fichier endommagé) : elles n'ont pas été analysées.",
       {"Claire Fontaine", "claire.fontaine@exemple.fr", "Emma Garnier", "emma.garnier@exemple.fr"},
       {}},
      {"dossier-diapositive-coupee.pptx",
       "Diapositive(s) lue(s) en partie : 2. " + std::string(read_in_part),
       {"Claire Fontaine", "claire.fontaine@exemple.fr", "Paul Leroy", "Emma Garnier",
        "emma.garnier@exemple.fr"},
       {"Téléph"}},
      {"dossier-diapositive-abimee.pptx",
       "Diapositive(s) lue(s) en partie : 2. " + std::string(read_in_part),
       {"Claire Fontaine", "claire.fontaine@exemple.fr", "Paul Leroy", "Emma Garnier",
        "emma.garnier@exemple.fr"},
       {"06 12 34 56 78", "paul.leroy@exemple.fr"}},
      {"courrier-coupe.docx",
       "Partie(s) lue(s) en partie : « Document ». " + std::string(read_in_part),
       {"Claire Fontaine", "claire.fontaine@exemple.fr", "Paul Leroy", "06 12 34 56 78"},
       {}},
  };
  return packages;
}

std::vector<std::string> detection_texts(const Json& opened) {
  std::vector<std::string> texts;
  for (const Json& detection : opened["analysis"]["detections"]) {
    texts.push_back(detection["text"].get<std::string>());
  }
  return texts;
}

// Every markup member of the package, read by xmllint: each must be whole.
void expect_every_part_whole(const fs::path& package) {
  for (const std::string& member : package_members(package)) {
    if (!member.ends_with(".xml") && !member.ends_with(".rels")) continue;
    EXPECT_EQ(
        test_files::run_command("unzip -p " + quoted(package) + " '" +
                                test_files::unzip_literal(member) + "' | xmllint --noout - 2>&1")
            .status,
        0)
        << member << " of " << package;
  }
}

TEST(BrokenOffice, WhatCanBeReadIsReadAndWhatCouldNotIsNamed) {
  for (const Damaged& damaged : damaged_packages()) {
    SCOPED_TRACE(damaged.file);
    CommandHarness commands;
    const Json opened =
        answer_of(commands.call("ouvrir_document", {{"path", app_fixture(damaged.file)}}));
    ASSERT_FALSE(opened["analysis"]["warnings"].empty());
    EXPECT_EQ(opened["analysis"]["warnings"][0], damaged.warning);
    EXPECT_EQ(detection_texts(opened), damaged.found);
  }
}

// Both modes leave nothing readable of what was found or of what stood past the damage, and
// write every part whole; the pseudonymised copy restores every value.
TEST(BrokenOffice, TheCopiesHoldOnlyWhatWasSearchedAndRestoreWhole) {
  for (const Damaged& damaged : damaged_packages()) {
    for (const std::string mode : {"masquer", "pseudonymiser"}) {
      SCOPED_TRACE(std::string(damaged.file) + " " + mode);
      TempFolder folder;
      CommandHarness commands;
      const fs::path source = app_fixture(damaged.file);
      const Json opened = answer_of(commands.call("ouvrir_document", {{"path", source}}));
      Json ids = Json::array();
      for (const Json& detection : opened["analysis"]["detections"]) {
        ids.push_back(detection["id"]);
      }
      const fs::path copy = folder.path() / ("copie" + source.extension().string());
      const Json exported = answer_of(
          commands.call("exporter", {{"ids", ids}, {"mode", mode}, {"destination", copy}}));
      EXPECT_EQ(exported["verification"]["ok"], true);
      std::vector<std::string> absent = damaged.found;
      absent.insert(absent.end(), damaged.gone.begin(), damaged.gone.end());
      expect_none_readable(Reader::package, copy, absent);
      expect_every_part_whole(copy);
      if (mode != "pseudonymiser" || damaged.found.empty()) continue;

      answer_of(commands.call("utiliser_table_document",
                              {{"document", copy.filename()}, {"entries", exported["table"]}}));
      const fs::path restored = folder.path() / ("restaure" + source.extension().string());
      answer_of(commands.call("restaurer_fichier", {{"source", copy}, {"destination", restored}}));
      const std::string texts = package_texts(restored);
      for (const std::string& value : damaged.found) {
        EXPECT_NE(texts.find(value), std::string::npos) << value;
      }
    }
  }
}

// What follows a part's damage would be lost: a pseudonymised package read in part is refused
// and nothing is written.
TEST(BrokenOffice, APackageReadInPartIsNotRestored) {
  TempFolder folder;
  CommandHarness commands;
  answer_of(commands.call("utiliser_table_document",
                          {{"document", "courrier-coupe.docx"},
                           {"entries", Json::array({{"[PERSONNE_1]", "Nom de personne",
                                                     Json::array({"Claire Fontaine"})}})}}));
  const fs::path restored = folder.path() / "restaure.docx";
  const Reply restoring =
      commands.call("restaurer_fichier",
                    {{"source", app_fixture("courrier-coupe.docx")}, {"destination", restored}});
  EXPECT_FALSE(restoring.ok);
  EXPECT_TRUE(restoring.text.starts_with("word/document.xml : XML illisible (ligne "))
      << restoring.text;
  EXPECT_FALSE(fs::exists(restored));
}

}  // namespace
}  // namespace zephane::app::testing
