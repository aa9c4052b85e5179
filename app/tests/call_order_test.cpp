// Calls sent back to back, without waiting for their answers, act on the state as the
// calls before them left it: an export writes the document that was active when it was
// called, whatever the calls after it do.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

// Collects the answers of calls sent without waiting, each under its own number.
class SentCalls {
 public:
  explicit SentCalls(DispatchHarness& harness) : harness_(harness) {}

  std::size_t send(std::string_view name, Json arguments) {
    std::size_t number = 0;
    {
      const std::lock_guard lock(mutex_);
      number = replies_.size();
      replies_.emplace_back();
    }
    harness_.dispatcher().dispatch(name, std::move(arguments),
                                   Responder([this, number](Reply reply) {
                                     const std::lock_guard lock(mutex_);
                                     replies_[number] = std::move(reply);
                                     ++answered_;
                                     all_answered_.notify_all();
                                   }),
                                   harness_.events());
    return number;
  }

  // Every reply, once all the calls sent are answered.
  std::vector<std::optional<Reply>> replies() {
    std::unique_lock lock(mutex_);
    const bool done = all_answered_.wait_for(lock, std::chrono::minutes(5),
                                             [&] { return answered_ == replies_.size(); });
    EXPECT_TRUE(done) << "des appels sont restés sans réponse";
    return replies_;
  }

 private:
  DispatchHarness& harness_;
  std::mutex mutex_;
  std::condition_variable all_answered_;
  std::vector<std::optional<Reply>> replies_;
  std::size_t answered_ = 0;
};

struct Opened {
  std::uint32_t id = 0;
  Json ids = Json::array();
};

Opened open_text(CommandHarness& commands, const fs::path& path) {
  const Json opened = answer_of(commands.call("ouvrir_document", {{"path", path}}));
  Opened document{opened["id"].get<std::uint32_t>()};
  for (const Json& detection : opened["analysis"]["detections"]) {
    document.ids.push_back(detection["id"]);
  }
  return document;
}

constexpr const char* text_a = "Dossier Alpha : Jean Dupont, téléphone 06 12 34 56 78.\n";
constexpr const char* text_b = "Fiche Bravo : Marie Lefebvre, téléphone 07 98 76 54 32.\n";

void expect_written_from_a(const fs::path& output) {
  const std::string written = read_file(output);
  EXPECT_NE(written.find("Alpha"), std::string::npos) << output << " : " << written;
  for (const char* value : {"Bravo", "Lefebvre", "07 98 76 54 32", "06 12 34 56 78"}) {
    EXPECT_EQ(written.find(value), std::string::npos) << output << " : " << written;
  }
}

TEST(CallOrder, AnExportWritesTheDocumentActiveWhenItWasCalled) {
  TempFolder folder;
  CommandHarness commands;
  const Opened a = open_text(commands, folder.write("a.txt", text_a));
  const Opened b = open_text(commands, folder.write("b.txt", text_b));
  ASSERT_FALSE(a.ids.empty());

  SentCalls calls(commands.dispatch());
  std::vector<std::size_t> exports;
  constexpr int rounds = 200;
  for (int round = 0; round < rounds; ++round) {
    calls.send("activer_document", {{"id", a.id}});
    exports.push_back(calls.send(
        "exporter",
        {{"ids", a.ids},
         {"mode", "pseudonymiser"},
         {"destination", folder.path() / ("sortie-" + std::to_string(round) + ".txt")}}));
    calls.send("activer_document", {{"id", b.id}});
  }
  const auto replies = calls.replies();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const std::optional<Reply>& reply = replies[exports[round]];
    ASSERT_TRUE(reply && reply->ok) << (reply ? reply->text : "");
    EXPECT_EQ(Json::parse(reply->text)["verification"]["ok"], true);
    expect_written_from_a(folder.path() / ("sortie-" + std::to_string(round) + ".txt"));
  }
}

TEST(CallOrder, ADocumentClosedAfterItsExportWasCalledIsStillTheOneWritten) {
  TempFolder folder;
  CommandHarness commands;
  open_text(commands, folder.write("b.txt", text_b));
  constexpr int rounds = 30;
  std::vector<Opened> opened;
  for (int round = 0; round < rounds; ++round) {
    opened.push_back(
        open_text(commands, folder.write("a-" + std::to_string(round) + ".txt", text_a)));
  }
  SentCalls calls(commands.dispatch());
  std::vector<std::size_t> exports;
  for (int round = 0; round < rounds; ++round) {
    calls.send("activer_document", {{"id", opened[round].id}});
    exports.push_back(calls.send(
        "exporter",
        {{"ids", opened[round].ids},
         {"mode", "pseudonymiser"},
         {"destination", folder.path() / ("sortie-" + std::to_string(round) + ".txt")}}));
    calls.send("fermer_document", {{"id", opened[round].id}});
  }
  const auto replies = calls.replies();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const std::optional<Reply>& reply = replies[exports[round]];
    ASSERT_TRUE(reply && reply->ok) << (reply ? reply->text : "");
    expect_written_from_a(folder.path() / ("sortie-" + std::to_string(round) + ".txt"));
  }
}

// The immediate commands take effect in the order they were sent: each selection
// removal and activation sees the one before it.
TEST(CallOrder, SelectionsAndActivationsTakeEffectInTheOrderSent) {
  TempFolder folder;
  CommandHarness commands;
  const Opened a = open_text(commands, folder.write("a.txt", text_a));
  const Opened b = open_text(commands, folder.write("b.txt", text_b));
  SentCalls calls(commands.dispatch());
  std::vector<std::size_t> selections;
  for (int round = 0; round < 50; ++round) {
    calls.send("activer_document", {{"id", a.id}});
    selections.push_back(calls.send("selection_texte", {{"bloc", 0}, {"debut", 0}, {"fin", 7}}));
    calls.send("activer_document", {{"id", b.id}});
    calls.send("fermer_document", {{"id", 999}});
  }
  const auto replies = calls.replies();
  for (const std::size_t selection : selections) {
    const std::optional<Reply>& reply = replies[selection];
    ASSERT_TRUE(reply && reply->ok) << (reply ? reply->text : "");
    const Json pair = Json::parse(reply->text);
    ASSERT_EQ(pair[1].size(), 1u);
    // The selection was made in A, whose text starts with "Dossier".
    bool found = false;
    for (const Json& detection : pair[0]["detections"]) {
      if (detection["id"] == pair[1][0]) found = detection["text"] == "Dossier";
    }
    EXPECT_TRUE(found) << reply->text;
  }
}

}  // namespace
}  // namespace zephane::app::testing
