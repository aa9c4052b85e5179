// A value found whole also stands in a link's visible text with "+" or "%20" between its words
// ("12+Rue+des+Lilas", "4%20All%C3%A9e%20des%20Mouettes"): that form is found too, under the
// value's key, whatever the case of its letters and the escapes of its accents; a link that
// holds the words otherwise, or a value an e-mail already holds in part, is left as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zephane/detect/detect.h"

namespace zephane::detect {
namespace {

TEST(JoinedForms, AValueWrittenWithPlusOrEscapedSpacesInALinkIsFoundToo) {
  const std::string address = "12 Rue des Lilas 29000 Quimper";
  struct Case {
    const char* name;
    std::string link;
    std::string found;  // the link's part found under the value's key, empty for none
  };
  const Case cases[] = {
      {"plus", "https://cartes.exemple.fr/recherche?q=12+Rue+des+Lilas+29000+Quimper",
       "12+Rue+des+Lilas+29000+Quimper"},
      {"escaped spaces, lower case",
       "https://cartes.exemple.fr/vers/12%20rue%20des%20lilas%2029000%20quimper/",
       "12%20rue%20des%20lilas%2029000%20quimper"},
      {"the value among other words",
       "https://exemple.fr/?adresse=12+Rue+des+Lilas+29000+Quimper+France",
       "12+Rue+des+Lilas+29000+Quimper"},
      {"words parted by slashes", "https://exemple.fr/12/Rue/des/Lilas/29000/Quimper", ""},
      {"a part of the value", "https://exemple.fr/?q=Rue+des+Lilas", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "Madame Lénaïg Pennec, demeurant " + address + ".\nPlan : " + c.link;
    const std::vector<Finding> findings = detect(text, {});
    const auto whole = std::find_if(findings.begin(), findings.end(),
                                    [&](const Finding& f) { return f.text == address; });
    ASSERT_NE(whole, findings.end());
    const auto joined = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
      return f.start >= text.find("Plan") && f.category == Category::adresse;
    });
    if (c.found.empty()) {
      EXPECT_EQ(joined, findings.end());
      continue;
    }
    ASSERT_NE(joined, findings.end());
    EXPECT_EQ(joined->text, c.found);
    EXPECT_EQ(joined->key, whole->key);
    EXPECT_EQ(joined->reason, "Même adresse que « " + address + " »");
  }
}

TEST(JoinedForms, EscapedAccentsAndNamesAreFoundAndAnEmailKeepsItsOwnFinding) {
  const std::string text =
      "Le secrétaire, M. Loïc Tanguy, demeurant 4 Allée des Mouettes 29900 Concarneau.\n"
      "Itinéraire : https://exemple.fr/vers/4%20All%C3%A9e%20des%20Mouettes%2029900%20Concarneau\n"
      "Profil : https://annuaire.exemple.fr/?nom=Lo%C3%AFc+Tanguy\n"
      "Courriel : loic+tanguy@exemple.fr";
  std::vector<std::string> found;
  for (const Finding& f : detect(text, {})) found.push_back(f.text);
  for (const char* expected : {"4%20All%C3%A9e%20des%20Mouettes%2029900%20Concarneau",
                               "Lo%C3%AFc+Tanguy", "loic+tanguy@exemple.fr"}) {
    EXPECT_NE(std::find(found.begin(), found.end(), expected), found.end()) << expected;
  }
}

}  // namespace
}  // namespace zephane::detect
