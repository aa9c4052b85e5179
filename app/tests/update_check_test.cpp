// verifier_mises_a_jour through the dispatcher against an HTTPS server on this machine
// whose certificate is checked: the version comparison, the manifest's members, the
// failures, and the check's date kept only after a manifest was read.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "dispatch_harness.h"
#include "local_https_server.h"
#include "test_files.h"
#include "updates/manifest_fetch.h"

namespace zephane::app {
namespace {

using testing::DispatchHarness;
using testing::http_reply;
using testing::LocalHttpsServer;

// Each test puts a raw HTTP reply on the local server, sends the update command through the
// dispatcher and compares the reply, often down to its exact text. The fixture's check carries
// that path for any outcome, and answer builds on it for replies expected to succeed. The running
// program counts as version 0.6.0, which decides what is newer. The state file is watched as well,
// since only a successful check may write it. This one message covers a bad status, a refused
// connection and a certificate that fails.
constexpr const char* unreachable =
    "Serveur des mises à jour injoignable. Vérifiez la connexion Internet, puis réessayez.";

class UpdateCheck : public ::testing::Test {
 protected:
  // Replaces the manifest before calling, so one test can run many cases in turn through the same
  // harness and data folder.
  Reply check(const std::string& manifest) {
    server.set("/version.json", http_reply("200 OK", manifest));
    return harness.call("verifier_mises_a_jour").reply;
  }
  // A failed reply is reported with its text and gives a null Json, since an error message would
  // not parse. EXPECT is used because ASSERT needs a function that returns void.
  Json answer(const std::string& manifest) {
    const Reply reply = check(manifest);
    EXPECT_TRUE(reply.ok) << manifest << " : " << reply.text;
    return reply.ok ? Json::parse(reply.text) : Json();
  }
  std::string state_file() const {
    return test_files::read_file(harness.data_folder() / "etat.json");
  }

  // Must stay declared before harness: members are initialised in this order, and the harness
  // takes its address and authority from the server.
  LocalHttpsServer server;
  DispatchHarness harness{UpdateSettings{server.address(), server.authority()}};
};

TEST_F(UpdateCheck, ComparesTheOfferedVersionNumberByNumber) {
  struct Case {
    const char* version;
    bool newer;
  };
  // 0.10.0 is newer although it sorts before 0.6.0 as text. Suffixes do not count: 0.6.1-rc1 is
  // offered, 0.6.0-beta is not. An empty part, as in 0..7, stops the offer. The last two rows sit
  // on the 64-bit limit: 18446744073709551615 is 2^64 - 1 and still compares as a number, one more
  // is not offered.
  const std::vector<Case> cases = {
      {"0.6.1", true},
      {"0.10.0", true},
      {"1", true},
      {"0.6.0.1", true},
      {"0.6.1-rc1", true},
      {"V0.7", true},
      {"vV0.6.1", true},
      {"1.0b", true},
      {"+0.+7", true},
      {" 0.7 ", true},
      {"0.6", false},
      {"0.6.0-beta", false},
      {"0.6.x", false},
      {"0.5.9", false},
      {"", false},
      {"abc", false},
      {"0.6.0.", false},
      {"0..7", false},
      {"0.6.0-+", false},
      {"0.00006.0", false},
      {"0.6.999999999999999999999", false},
      {"18446744073709551616.0", false},
      {"18446744073709551615", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.version);
    const Json info = answer(Json({{"version", test.version}}).dump());
    EXPECT_EQ(info["nouvelle"], test.newer);
    // The version comes back exactly as sent, with its spaces, prefix or empty text; only the
    // comparison reads it loosely.
    EXPECT_EQ(info["disponible"], test.version);
    EXPECT_EQ(info["message"], test.newer ? "La version " + std::string(test.version) +
                                                " est disponible (vous avez la 0.6.0)."
                                          : std::string("Vous avez la dernière version (0.6.0)."));
  }
}

TEST_F(UpdateCheck, AnswersTheManifestsMembersAndStampsTheCheck) {
  // Members the manifest lacks are answered as null rather than left out.
  EXPECT_EQ(check(R"({"version": "0.6.0"})"),
            Reply::answer(R"({"locale":"0.6.0","disponible":"0.6.0","nouvelle":false,"date":null,)"
                          R"("notes":null,"telechargement":null,)"
                          R"("message":"Vous avez la dernière version (0.6.0)."})"));
  // The check is stamped even though nothing newer was found.
  EXPECT_TRUE(std::regex_search(
      state_file(), std::regex(R"("derniere_verification": "\d\d/\d\d/\d{4} à \d\d:\d\d UTC")")));

  EXPECT_EQ(check(R"( {"version": "0.7.0", "date": "2026-12-01", "notes": "Corrections",
                 "telechargement": "https://exemple.fr/zephane.deb", "autre": [1, 2]} )"),
            Reply::answer(R"({"locale":"0.6.0","disponible":"0.7.0","nouvelle":true,)"
                          R"("date":"2026-12-01","notes":"Corrections",)"
                          R"("telechargement":"https://exemple.fr/zephane.deb",)"
                          R"("message":"La version 0.7.0 est disponible (vous avez la 0.6.0)."})"));
  // An optional member of the wrong type counts as absent: the number 20261201 gives a null date,
  // not an error.
  EXPECT_EQ(answer(R"({"version": "1", "date": 20261201, "notes": null})")["date"], nullptr);
}

TEST_F(UpdateCheck, OffersOnlyHttpsDownloadsPreferringThisSystemsOwn) {
  struct Case {
    const char* members;
    Json link;
  };
  const std::vector<Case> cases = {
      {R"("telechargement_linux": "http://exemple.fr/z", "telechargement": "https://exemple.fr/z")",
       nullptr},
      {R"("telechargement_linux": "https://exemple.fr/linux", "telechargement": "https://x.fr")",
       "https://exemple.fr/linux"},
      {R"("telechargement_linux": 3, "telechargement": "https://exemple.fr/z")",
       "https://exemple.fr/z"},
      {R"("telechargement_windows": "https://exemple.fr/z.msi", "telechargement": "https://e.fr")",
       "https://e.fr"},
      {R"("telechargement": "HTTPS://EXEMPLE.FR/Z")", nullptr},
      {R"("telechargement": "https://")", "https://"},
      {R"("telechargement": "https:/")", nullptr},
      {R"("telechargement": "")", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.members);
    EXPECT_EQ(answer(std::string(R"({"version": "0.7", )") + test.members + "}")["telechargement"],
              test.link);
  }
}

TEST_F(UpdateCheck, AReplyWithoutAVersionTextIsAnErrorAndLeavesTheStateFileAlone) {
  // Two failures are told apart: a body that is not one valid JSON text, or is over the size
  // limit, is "illisible"; valid JSON without a version in text form is "incomplète".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Réponse du serveur illisible."},
      {"   ", "Réponse du serveur illisible."},
      {R"({"version": "0.7"} x)", "Réponse du serveur illisible."},
      {R"({"version": "0.7")", "Réponse du serveur illisible."},
      {"{\"version\": \"\xFF\"}", "Réponse du serveur illisible."},
      {R"({"version": 7})", "Réponse du serveur incomplète."},
      {R"({"version": null})", "Réponse du serveur incomplète."},
      {R"({"date": "2026-12-01"})", "Réponse du serveur incomplète."},
      {R"(["0.7"])", "Réponse du serveur incomplète."},
      {R"("0.7")", "Réponse du serveur incomplète."},
      {std::string(max_manifest_bytes + 1, ' '), "Réponse du serveur illisible."},
  };
  for (const auto& [body, error] : cases) {
    // Cut to 40 bytes because the last body is longer than max_manifest_bytes.
    SCOPED_TRACE(body.substr(0, 40));
    EXPECT_EQ(check(body), Reply::error(error));
  }
  // One look after the loop is enough: a stamp by any of the calls would have left the file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(harness.data_folder() / "etat.json"));
}

TEST_F(UpdateCheck, AServerThatCannotBeReachedOrTrustedIsUnreachable) {
  // The body is a valid manifest, so only the status can cause the refusal.
  server.set("/version.json", http_reply("500 Internal Server Error", R"({"version": "9"})"));
  EXPECT_EQ(harness.call("verifier_mises_a_jour").reply, Reply::error(unreachable));
  server.set("/ailleurs.json", http_reply("200 OK", R"({"version": "9"})"));
  // A redirect to another https address of the same server is followed; the one below, to plain
  // http, is not accepted.
  server.set("/version.json",
             http_reply("302 Found", "", "Location: " + server.address("/ailleurs.json") + "\r\n"));
  EXPECT_TRUE(harness.call("verifier_mises_a_jour").reply.ok);
  server.set("/version.json",
             http_reply("302 Found", "", "Location: http://127.0.0.1:1/version.json\r\n"));
  EXPECT_EQ(harness.call("verifier_mises_a_jour").reply, Reply::error(unreachable));

  std::filesystem::remove(harness.data_folder() / "etat.json");
  const std::vector<UpdateSettings> settings = {
      {server.address(), std::nullopt},  // the system's authorities do not know this one
      {"http://127.0.0.1:1/version.json", server.authority()},
      {"https://127.0.0.1:1/version.json", server.authority()},  // nothing listens there
      {"https://localhost:" + server.address().substr(18), server.authority()},  // another name
  };
  // The server offers a good manifest again, so a failure below can come only from the settings.
  server.set("/version.json", http_reply("200 OK", R"({"version": "9"})"));
  for (const UpdateSettings& setting : settings) {
    SCOPED_TRACE(setting.address);
    DispatchHarness other(setting);
    EXPECT_EQ(other.call("verifier_mises_a_jour").reply, Reply::error(unreachable));
    EXPECT_FALSE(std::filesystem::exists(other.data_folder() / "etat.json"));
  }
}

}  // namespace
}  // namespace zephane::app
