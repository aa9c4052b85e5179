/*
 * Checks how a document is given a type and a profile. Options travel inside the ordinary list of
 * terms, as a key, a separator and a value, and classify_document reads them together with the
 * text. It returns the classification and the effective terms, in which the options are replaced
 * by what was chosen. The tests go from the table of types, through lookup and option parsing, to
 * the scoring of texts and the handling of named choices.
 */
#include <gtest/gtest.h>

#include <set>

#include "zephane/doctypes/classification.h"
#include "zephane/doctypes/doctype.h"
#include "zephane/profiles/profile.h"
#include "zephane/text/folding.h"

namespace zephane::doctypes {
namespace {

using detect::term_separator;
using detect::TermsList;

// Builds an option term the way the parser expects it. A term without the separator, such as plain
// "bail", is not an option.
std::string keyed(std::string_view key, std::string_view value) {
  std::string term(key);
  term += term_separator;
  term += value;
  return term;
}

const TermsList both_auto{keyed("doctype", "auto"), keyed("profil", "auto")};

// `count` characters that fold to themselves and hold no key phrase.
std::string filler(std::size_t count) {
  // The character used takes two bytes in UTF-8, so filler(697) is 1394 bytes long. A head
  // measured in bytes instead of characters would therefore fail the edge cases below.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += "œ";
  return text;
}

TEST(DocTypes, TableHoldsTenDomainsAndThirtyFiveTypes) {
  ASSERT_EQ(domains().size(), 10u);
  std::size_t types = 0;
  std::size_t phrases = 0;
  // Declared outside the domain loop, so a type key must be unique across the whole table and not
  // just within its domain.
  std::set<std::string_view> keys;
  for (const DocDomain& domain : domains()) {
    for (const DocType& type : domain.types) {
      EXPECT_TRUE(keys.insert(type.key).second) << type.key;
      // An empty profile means the type has no default. A filled one must name an existing
      // profile.
      if (!type.profile.empty()) {
        EXPECT_NE(profiles::profile_by_key(type.profile), nullptr) << type.key;
      }
      for (const std::string_view phrase : type.keywords) {
        // Key phrases must be stored already folded; an entry with a capital would fail here.
        EXPECT_EQ(text::fold_text(phrase), phrase) << type.key;
      }
      phrases += type.keywords.size();
    }
    types += domain.types.size();
  }
  EXPECT_EQ(types, 35u);
  EXPECT_EQ(phrases, 189u);
  EXPECT_TRUE(doctype_by_key("cr_reunion")->type->profile.empty());
  EXPECT_TRUE(doctype_by_key("courrier")->type->profile.empty());
}

TEST(DocTypes, LookupIsExact) {
  const std::optional<DocTypeEntry> bail = doctype_by_key("bail");
  ASSERT_TRUE(bail.has_value());
  EXPECT_EQ(bail->domain->key, "juridique");
  EXPECT_EQ(bail->type->profile, "immobilier");
  // Lookup by key respects case: "contrat" is a type, "Contrat" is not.
  EXPECT_EQ(doctype_by_key("Contrat"), std::nullopt);
  EXPECT_EQ(doctype_by_key("auto"), std::nullopt);

  // Spaces around an option's value are dropped. The result points into the table itself, at the
  // fourth type of the lease's domain, so reordering those types breaks this line.
  EXPECT_EQ(doctype_option({keyed("doctype", " assignation ")}), bail->domain->types.data() + 3);
  EXPECT_TRUE(doctype_option({keyed("doctype", "assignation")})->dates_all);
  EXPECT_EQ(doctype_option({keyed("doctype", "auto")}), nullptr);
  EXPECT_EQ(doctype_option({"bail"}), nullptr);

  // What detection takes from the named type.
  EXPECT_TRUE(type_defaults({keyed("doctype", "decision")}).dates_all);
  EXPECT_FALSE(type_defaults({keyed("doctype", "bail")}).dates_all);
  EXPECT_FALSE(type_defaults({}).dates_all);
}

// The chosen type and profile keys, empty when none.
struct Choice {
  std::string type;
  std::string profile;
  friend bool operator==(const Choice&, const Choice&) = default;
};

// An absent key and an empty one both become "", so a comparison through Choice cannot tell them
// apart.
Choice choice_of(const Classification& c) {
  return {c.sous_type.value_or(""), c.profil.value_or("")};
}

// Lets a failed comparison print the two keys in readable form.
std::ostream& operator<<(std::ostream& out, const Choice& c) {
  return out << "{" << c.type << ", " << c.profile << "}";
}

TEST(Classify, ClearLeaseIsFilledInFull) {
  const std::string lease =
      "CONTRAT DE LOCATION\nLe bailleur, M. Martin, loue au locataire, Mme Durand, "
      "le logement situé 3 rue des Lilas. Le loyer mensuel est de 750 euros. "
      "Le dépôt de garantie est fixé à un mois de loyer.";
  // "Martin" is an ordinary term mixed in to show that it comes through unchanged, while both auto
  // options are replaced by the chosen keys.
  const TermsList terms{"Martin", keyed("doctype", "auto"), keyed("profil", "auto")};
  const ClassificationResult result = classify_document(lease, terms);
  const Classification expected{
      "juridique",
      "Juridique",
      "bail",
      "Bail",
      "Le bailleur, le locataire, l'adresse du logement et les garants sont masqués. Le loyer, la "
      "durée et les clauses restent lisibles.",
      "immobilier",
      "Immobilier et syndic",
      true,
      true};
  EXPECT_EQ(result.classification, expected);
  EXPECT_EQ(result.effective_terms,
            (TermsList{"Martin", keyed("doctype", "bail"), keyed("profil", "immobilier")}));
}

TEST(Classify, ChoosesTypeAndProfile) {
  struct Case {
    std::string name;
    std::string text;
    Choice choice;
  };
  // A phrase counts 5 inside the first 700 characters and 2 elsewhere. With 696 characters before
  // "bail" it ends at 700 and scores 5, enough to choose; one character more and it scores 2.
  // Three later phrases make 6 and pass, two make 4 and do not. The letter type is halved and
  // rounded down: 5 + 2 = 7 becomes 3. Ten "Toque" matches count as 3, so two "Parcoursup" and two
  // "INE" win with 4.
  const Case cases[] = {
      {"payslip, default profile",
       "BULLETIN DE PAIE\nPériode : mars\nSalaire brut 2 500,00\nNet à payer 1 950,00",
       {"bulletin_paie", "rh"}},
      {"payslip, profile by its fields",
       "BULLETIN DE SALAIRE\nLot n° 12, mandat n° 3",
       {"bulletin_paie", "immobilier"}},
      {"curly apostrophe and accents",
       "La période d’essai est de deux mois.",
       {"contrat_travail", "rh"}},
      {"letter halved to 5",
       "Madame, Monsieur,\nVeuillez trouver ci-joint.\nCordialement,",
       {"courrier", ""}},
      {"letter halved to 3", "Madame, Monsieur,\n" + filler(700) + "\nCordialement,", {"", ""}},
      {"tie goes to the earlier type",
       "Plaise au tribunal, par ces motifs",
       {"assignation", "avocat"}},
      {"phrase in the head counts 5", filler(696) + "bail", {"bail", "immobilier"}},
      {"phrase across the head's edge counts 2", filler(697) + "bail", {"", ""}},
      {"three phrases after the head count 6",
       filler(800) + " bail, loyer, preneur",
       {"bail", "immobilier"}},
      {"two phrases after the head count 4", filler(800) + " bail, loyer", {"", ""}},
      {"field matches are capped at 3",
       "Toque 1 Toque 2 Toque 3 Toque 4 Toque 5 Toque 6 Toque 7 Toque 8 Toque 9 Toque 10\n"
       "Parcoursup 11 Parcoursup 12 INE 13 INE 14",
       {"", "enseignant"}},
      {"profile tie goes to the earlier profile",
       "Adhérent OGA 4512. URSSAF 117000123. Titre de séjour 0123456789.",
       {"", "expert_comptable"}},
      {"empty text", "", {"", ""}},
  };
  for (const Case& c : cases) {
    const ClassificationResult result = classify_document(c.text, both_auto);
    EXPECT_EQ(choice_of(result.classification), c.choice) << c.name;
    // The auto flags record that a choice was asked for, not that one was made: they stay true for
    // the empty text.
    EXPECT_TRUE(result.classification.auto_type) << c.name;
    EXPECT_TRUE(result.classification.auto_profil) << c.name;
  }
}

TEST(Classify, NamedTypeAndProfileAreTakenAsGiven) {
  // Worded as a payslip on purpose, so that a named type which differs from it shows that the text
  // does not override the option.
  const std::string payslip = "Bulletin de paie. Salaire brut. URSSAF 117000123. TVA FR123456789.";
  struct Case {
    std::string name;
    TermsList terms;
    Choice choice;
    TermsList effective;
  };
  // Ordinary terms keep their order and come first, followed by the type and then the profile.
  // Unknown names vanish from the effective terms. In the last row neither entry is an option, one
  // lacking the separator and the other having a space in its key, so both are kept as ordinary
  // terms.
  const Case cases[] = {
      {"both named",
       {keyed("profil", "notaire"), "Durand", keyed("doctype", "bail")},
       {"bail", "notaire"},
       {"Durand", keyed("doctype", "bail"), keyed("profil", "notaire")}},
      {"first doctype decides, all are dropped",
       {keyed("doctype", "facture"), keyed("doctype", "bail"), keyed("doctype", "auto")},
       {"facture", ""},
       {keyed("doctype", "facture")}},
      {"unknown names are not passed on",
       {keyed("doctype", "Contrat"), keyed("profil", "Avocat")},
       {"", ""},
       {}},
      {"no profile option: the type's default is not used",
       {keyed("doctype", "contrat")},
       {"contrat", ""},
       {keyed("doctype", "contrat")}},
      {"auto profile chosen by its fields beside a named type",
       {keyed("doctype", "contrat"), keyed("profil", "auto")},
       {"contrat", "expert_comptable"},
       {keyed("doctype", "contrat"), keyed("profil", "expert_comptable")}},
      {"no options",
       {"doctype", keyed("doctype ", "bail")},
       {"", ""},
       {"doctype", keyed("doctype ", "bail")}},
  };
  for (const Case& c : cases) {
    const ClassificationResult result = classify_document(payslip, c.terms);
    EXPECT_EQ(choice_of(result.classification), c.choice) << c.name;
    EXPECT_FALSE(result.classification.auto_type) << c.name;
    EXPECT_EQ(result.effective_terms, c.effective) << c.name;
  }
}

TEST(Classify, BelowTheProfileThresholdTheTypeDefaultIsUsed) {
  // The text is enough to choose a contract but not a profile by its fields, so the profile falls
  // back to that type's default.
  const ClassificationResult result =
      classify_document("Entre les soussignés, il a été convenu ce qui suit.",
                        {keyed("doctype", "auto"), keyed("profil", "auto")});
  EXPECT_EQ(choice_of(result.classification), (Choice{"contrat", "juriste"}));
  EXPECT_EQ(result.classification.profil_label, "Juriste d'entreprise");
  // Without a profile option the default is not applied, even though the type was chosen
  // automatically. Key and label both stay absent.
  const ClassificationResult without_profile = classify_document(
      "Entre les soussignés, il a été convenu ce qui suit.", {keyed("doctype", "auto")});
  EXPECT_EQ(choice_of(without_profile.classification), (Choice{"contrat", ""}));
  EXPECT_FALSE(without_profile.classification.auto_profil);
  EXPECT_EQ(without_profile.classification.profil_label, std::nullopt);
}

}  // namespace
}  // namespace zephane::doctypes
