// Every command, called with random and hostile arguments, answers exactly once with a JSON
// answer or a French error, and nothing crashes.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "dispatch_harness.h"

namespace zephane::app {
namespace {

using testing::DispatchHarness;

// Every key some command reads, so that random objects often reach the deeper readers.
const std::vector<std::string> keys = {
    "id",      "doc",      "page",        "largeur",   "mode",     "bloc",     "debut",
    "fin",     "onglet",   "cellules",    "categorie", "regle",    "document", "entries",
    "texte",   "chemins",  "destination", "resume",    "version",  "url",      "path",
    "termes",  "terms",    "x",           "y",         "w",        "h",        "depart",
    "arrivee", "ids",      "forcer",      "choix",     "dossier",  "tables",   "motDePasse",
    "source",  "fichiers", "items",       "table",     "separees", "format",   "mot_de_passe"};

class HostileValues {
 public:
  explicit HostileValues(std::uint32_t seed) : random_(seed) {}

  Json value(int depth = 0) {
    switch (pick(depth > 3 ? 9 : 12)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 1;
      case 2:
        return number();
      case 3:
        return text();
      case 4:
        return "masquer";
      case 5:
        return std::numeric_limits<std::uint64_t>::max();
      case 6:
        return -1.5e308;
      case 7:
        return Json::array({Json::object({{"masquer", nullptr}}), 1.5});
      case 8:
        return Json::object({{"pseudonymiser", nullptr}});
      case 9: {
        Json list = Json::array();
        for (std::size_t n = pick(4); n > 0; --n) list.push_back(value(depth + 1));
        return list;
      }
      default:
        return object(depth + 1);
    }
  }

  Json object(int depth = 0) {
    Json arguments = Json::object();
    for (std::size_t n = pick(7); n > 0; --n) arguments[keys[pick(keys.size())]] = value(depth);
    return arguments;
  }

  // An array inside an array, thousands of times, under one of the keys.
  Json deep_nesting() {
    Json nested = Json::array();
    for (int level = 0; level < 5000; ++level) nested = Json::array({std::move(nested)});
    Json arguments = object();
    arguments[keys[pick(keys.size())]] = std::move(nested);
    return arguments;
  }

 private:
  std::size_t pick(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

  Json number() {
    switch (pick(6)) {
      case 0:
        return static_cast<std::int64_t>(random_()) - (1LL << 31);
      case 1:
        return 65536;
      case 2:
        return 0.5;
      case 3:
        return std::numeric_limits<std::int64_t>::min();
      case 4:
        return 1e39;
      default:
        return pick(3);
    }
  }

  std::string text() {
    static const std::vector<std::string> texts = {"",
                                                   "\xff\xfe",
                                                   "\xc3",
                                                   "caf\xc3\xa9",
                                                   "\xed\xa0\x80",
                                                   std::string("a\0b", 3),
                                                   "zone",
                                                   "pseudonymiser",
                                                   "\xf4\x90\x80\x80",
                                                   std::string(5000, 'x'),
                                                   "../../etc/passwd"};
    return texts[pick(texts.size())];
  }

  std::mt19937 random_;
};

TEST(DispatcherFuzz, AnswersEveryHostileCallExactlyOnce) {
  DispatchHarness harness;
  HostileValues values(20260105);
  constexpr int calls_per_command = 60;

  std::mutex mutex;
  std::condition_variable all_answered;
  std::vector<int> answers;
  std::vector<std::string> problems;
  std::size_t sent = 0;

  for (const Command& command : program_commands()) {
    for (int round = 0; round < calls_per_command; ++round) {
      Json arguments = round % 20 == 1   ? values.deep_nesting()
                       : round % 10 == 0 ? values.value()
                                         : values.object();
      const std::size_t call = sent++;
      {
        std::lock_guard lock(mutex);
        answers.push_back(0);
      }
      const std::string name(command.name);
      harness.dispatcher().dispatch(
          command.name, std::move(arguments), Responder([&, call, name](Reply reply) {
            std::lock_guard lock(mutex);
            if (++answers[call] != 1) problems.push_back(name + " a répondu deux fois");
            if (reply.ok && !Json::accept(reply.text)) {
              problems.push_back(name + " : réponse qui n'est pas du JSON");
            }
            if (!reply.ok && reply.text.empty()) problems.push_back(name + " : erreur vide");
            if (!reply.ok && reply.text.starts_with("Erreur interne")) {
              problems.push_back(name + " : " + reply.text);
            }
            all_answered.notify_all();
          }),
          harness.events());
    }
  }

  std::unique_lock lock(mutex);
  const bool done = all_answered.wait_for(lock, std::chrono::minutes(2), [&] {
    for (const int count : answers) {
      if (count == 0) return false;
    }
    return true;
  });
  EXPECT_TRUE(done) << "des appels sont restés sans réponse";
  EXPECT_EQ(answers.size(), program_commands().size() * calls_per_command);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace zephane::app
