// Passwords do not outlive the command that used them.

#include "common/secret_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/json_kinds.h"
#include "host/command_table.h"

namespace zephane::app {
namespace {

// Checks that wipe_json_texts overwrites texts in place at any depth, that SecretText hands its
// bytes over when moved, and that the command table marks the right commands for wiping after
// their run.
TEST(SecretText, WipesEveryTextOfTheArgumentsAndKeepsTheirShape) {
  Json arguments = Json::parse(
      R"({"motDePasse": "mot de passe assez long pour le tas", "destination": "/t.zptable",
          "tables": [true, "zptable", "court"], "n": 3})");
  wipe_json_texts(arguments);
  for (const std::string& text :
       {arguments["motDePasse"].get<std::string>(), arguments["destination"].get<std::string>(),
        arguments["tables"][1].get<std::string>(), arguments["tables"][2].get<std::string>()}) {
    // Wiping replaces each byte with NUL and keeps the length, so the expected text is as long as
    // the wiped one.
    EXPECT_EQ(text, std::string(text.size(), '\0'));
  }
  EXPECT_EQ(arguments["motDePasse"].get<std::string>().size(), 35u);
  EXPECT_EQ(arguments["tables"][0], true);
  EXPECT_EQ(arguments["n"], 3);
}

TEST(SecretText, MovesWithoutCopyingAndTheCommandsWithAPasswordWipeTheirArguments) {
  SecretText first("premier mot de passe");
  const char* bytes = first.view().data();
  SecretText second = std::move(first);
  // The same address after the move shows that no second copy was left behind.
  EXPECT_EQ(second.view().data(), bytes);
  EXPECT_TRUE(first.view().empty());  // NOLINT(bugprone-use-after-move)

  for (const Command& command : program_commands()) {
    const bool carries_password = command.name == "enregistrer_table" ||
                                  command.name == "ouvrir_table" || command.name == "exporter_tous";
    // Compared both ways: a newly marked command fails here until it is named in the list above.
    EXPECT_EQ(command.secrets == Secrets::wiped_after_run, carries_password) << command.name;
  }
}

}  // namespace
}  // namespace zephane::app
