#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zephane/export/pseudonyms.h"

namespace zephane::exporting {
namespace {

using detect::Category;

document::Detection detection(std::string key, std::string text = "x",
                              Category category = Category::personne,
                              std::optional<std::string> general = std::nullopt) {
  document::Detection d;
  d.key = std::move(key);
  d.text = std::move(text);
  d.category = category;
  d.category_label = detect::category_label(category);
  d.general = std::move(general);
  return d;
}

std::vector<std::string> labels_of(const DocumentLabels& labels,
                                   const std::vector<document::Detection>& detections) {
  std::vector<std::string> out;
  for (const document::Detection& d : detections) out.push_back(labels.at(d.key));
  return out;
}

TEST(Pseudonyms, PrefixComesFromAValidKeyPrefixElseFromTheCategory) {
  const struct {
    const char* key;
    Category category;
    const char* prefix;
  } cases[] = {
      {"PERSONNE:dupont", Category::personne, "PERSONNE"},
      {"EMAIL:a@b.fr", Category::personne, "EMAIL"},  // the key wins over the category
      {"NUM_DOSSIER:12", Category::identifiant, "NUM_DOSSIER"},
      {"_:x", Category::personne, "_"},
      {"ANNEE:1985:x", Category::date, "ANNEE"},  // only the first colon counts
      {":x", Category::lieu, "LIEU"},
      {"dupont", Category::identifiant, "NUMERO"},
      {"Nom:x", Category::terme, "AJOUT"},
      {"CODE1:x", Category::manuel, "TEXTE"},
      {"\xC3\x89TAT:x", Category::carte_bancaire, "CARTE"},  // ÉTAT
      {"A B:x", Category::zone, "ZONE"},
      {"", Category::societe, "SOCIETE"},
  };
  for (const auto& c : cases) EXPECT_EQ(pseudonym_prefix(c.key, c.category), c.prefix) << c.key;
}

TEST(Pseudonyms, LabelsAreCountedPerPrefixInDetectionOrder) {
  PseudonymState state;
  const std::vector<document::Detection> treated{detection("PERSONNE:dupont"),
                                                 detection("LIEU:lyon", "x", Category::lieu),
                                                 detection("PERSONNE:martin"),
                                                 detection("PERSONNE:dupont"),
                                                 detection("x", "x", Category::identifiant),
                                                 detection("_:y")};
  const DocumentLabels labels = assign_labels(state, treated);
  EXPECT_EQ(labels_of(labels, treated),
            (std::vector<std::string>{"[PERSONNE_1]", "[LIEU_1]", "[PERSONNE_2]", "[PERSONNE_1]",
                                      "[NUMERO_1]", "[__1]"}));
  EXPECT_EQ(labels.size(), 5u);
  EXPECT_EQ(state.counters, (std::map<std::string, std::uint64_t>{
                                {"PERSONNE", 2}, {"LIEU", 1}, {"NUMERO", 1}, {"_", 1}}));
  EXPECT_EQ(pseudonym_label("NUMERO", 12), "[NUMERO_12]");
}

TEST(Pseudonyms, SharedStateContinuesNumberingOverTwoDocuments) {
  PseudonymState state;
  assign_labels(state, std::vector{detection("PERSONNE:dupont"), detection("PERSONNE:martin"),
                                   detection("PERSONNE:dupont")});
  const PseudonymState before_second = state;

  const std::vector second{detection("PERSONNE:martin"), detection("PERSONNE:durand")};
  const DocumentLabels labels = assign_labels(state, second);
  EXPECT_EQ(labels_of(labels, second), (std::vector<std::string>{"[PERSONNE_2]", "[PERSONNE_3]"}));
  // The second document's labels hold only its own keys.
  EXPECT_FALSE(labels.contains("PERSONNE:dupont"));
  EXPECT_EQ(state.counters.at("PERSONNE"), 3u);

  // A document that is not written is undone by putting the copy back: the next one
  // gets the number the failed one had.
  state = before_second;
  const std::vector third{detection("PERSONNE:petit")};
  EXPECT_EQ(assign_labels(state, third).at("PERSONNE:petit"), "[PERSONNE_3]");
}

TEST(Pseudonyms, GeneralisedCellsUseNoNumberAndBringNoCorrespondence) {
  PseudonymState state;
  const std::vector treated{detection("DATE:1985", "1985", Category::date, "1980-1989"),
                            detection("DATE:1990", "1990", Category::date)};
  const DocumentLabels labels = assign_labels(state, treated);
  EXPECT_FALSE(labels.contains("DATE:1985"));
  EXPECT_EQ(labels.at("DATE:1990"), "[DATE_1]");
  const auto entries = build_correspondences(treated, labels);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], (table::Correspondence{"[DATE_1]", "Date", {"1990"}}));
}

TEST(Pseudonyms, CorrespondencesListEachLabelOnceWithItsDistinctValues) {
  PseudonymState state;
  const std::vector treated{
      detection("PERSONNE:dupont", "Jean  Dupont"),
      detection("SOCIETE:acme", "ACME", Category::societe),
      detection("PERSONNE:dupont",
                "Jean\xC2\xA0"
                "Dupont"),
      detection("PERSONNE:dupont", "JEAN DUPONT", Category::terme),
      detection("PERSONNE:j dupont", "J. Dupont"),
  };
  // Two keys given one label by an earlier document fold into one entry.
  state.labels["PERSONNE:j dupont"] = "[PERSONNE_1]";
  state.labels["PERSONNE:dupont"] = "[PERSONNE_1]";
  state.counters["PERSONNE"] = 1;
  const auto entries = build_correspondences(treated, assign_labels(state, treated));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0],
            (table::Correspondence{
                "[PERSONNE_1]", "Nom de personne", {"Jean Dupont", "JEAN DUPONT", "J. Dupont"}}));
  EXPECT_EQ(entries[1],
            (table::Correspondence{"[SOCIETE_1]", "Société ou organisation", {"ACME"}}));
}

}  // namespace
}  // namespace zephane::exporting
