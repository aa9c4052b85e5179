// ouvrir_lien through the dispatcher, with a stand-in that records what would be opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch_harness.h"

namespace zephane::app {
namespace {

using testing::DispatchHarness;

// Sends links through the dispatcher and compares both the reply and the harness's record of
// opened links, so that a refused link is shown to open nothing and an accepted one to arrive byte
// for byte.
TEST(OuvrirLien, RefusesEveryLinkButAPlainHttpsOneAndStartsNothing) {
  DispatchHarness harness;
  // Spaces and control characters are refused beyond ASCII too, such as U+00A0, U+3000 and U+2028.
  // The explicit length 21 is 19 characters, the zero byte and "a"; without it the string would
  // stop at the zero.
  for (const std::string& url : std::vector<std::string>{
           "http://exemple.fr", "HTTPS://exemple.fr", "https:/", "", "https://exemple.fr/a b",
           "https://exemple.fr/\ta", "https://exemple.fr/\xc2\xa0",
           "https://exemple.fr/\xe3\x80\x80", std::string("https://exemple.fr/\0a", 21),
           "https://exemple.fr/\x1b[0m", "https://exemple.fr/\x7f", "https://exemple.fr/\xc2\x85",
           "https://exemple.fr/\xe2\x80\xa8", " https://exemple.fr", "file:///etc/passwd",
           "javascript:alert(1)"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(harness.call("ouvrir_lien", {{"url", url}}).reply, Reply::error("Lien refusé."));
  }
  EXPECT_TRUE(harness.opened_links().empty());
}

TEST(OuvrirLien, HandsAnAcceptedLinkToTheBrowserUnchanged) {
  DispatchHarness harness;
  // U+200B is invisible but is not refused as a space.
  const std::string zero_width = "https://exemple.fr/a\xe2\x80\x8b";
  for (const std::string& url : {std::string("https://exemple.fr/aide?x=1#y"), zero_width}) {
    const auto answer = harness.call("ouvrir_lien", {{"url", url}});
    EXPECT_EQ(answer.reply, Reply::answer("null"));
    EXPECT_TRUE(answer.before_return);
  }
  EXPECT_EQ(harness.opened_links(),
            (std::vector<std::string>{"https://exemple.fr/aide?x=1#y", zero_width}));
}

}  // namespace
}  // namespace zephane::app
