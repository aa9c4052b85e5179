// Every command, called with random and hostile arguments while documents are open,
// answers exactly once with a JSON answer or a French error, and nothing crashes.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dispatch_harness.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app {
namespace {

using testing::DispatchHarness;

// The keys of the commands about open documents, selections, exports, tables and batches
// with the kind of each, so that their bodies are reached. Closing is left to the random
// objects, so that documents stay open. Every path written is a name in the test's working
// folder.
enum class Kind {
  // Each kind has its case in the switch of own_keys, which has no default: a kind added here but
  // not there would leave its key out of the arguments.
  number,
  text,
  texts,
  mode,
  references,
  category,
  coordinate,
  point,
  flag,
  path,
  folder,
  ids,
  choices,
  tables,
  password,
  entries,
  files
};
// A command absent from this map gets a random object from own_keys. An empty list, as for
// ajouter_non_traites, differs from absence: the command is then called with an empty object.
const std::map<std::string, std::vector<std::pair<std::string, Kind>>> command_keys = {
    {"ouvrir_document", {{"path", Kind::text}, {"termes", Kind::texts}}},
    {"ouvrir_exemple", {{"termes", Kind::texts}}},
    {"definir_termes", {{"terms", Kind::texts}}},
    {"activer_document", {{"id", Kind::number}}},
    {"rendu_page", {{"doc", Kind::number}, {"page", Kind::number}, {"largeur", Kind::number}}},
    {"nom_par_defaut", {{"mode", Kind::mode}}},
    {"cellules_onglet", {{"onglet", Kind::number}, {"debut", Kind::number}, {"fin", Kind::number}}},
    {"selection_texte", {{"bloc", Kind::number}, {"debut", Kind::number}, {"fin", Kind::number}}},
    {"selection_cellules",
     {{"onglet", Kind::number},
      {"cellules", Kind::references},
      {"categorie", Kind::category},
      {"regle", Kind::text}}},
    {"retirer_selection", {{"id", Kind::text}}},
    {"selection_manuelle",
     {{"page", Kind::number},
      {"x", Kind::coordinate},
      {"y", Kind::coordinate},
      {"w", Kind::coordinate},
      {"h", Kind::coordinate},
      {"depart", Kind::point},
      {"arrivee", Kind::point}}},
    {"mots_page", {{"page", Kind::number}}},
    {"ajouter_non_traites", {}},
    {"exporter",
     {{"ids", Kind::ids},
      {"mode", Kind::mode},
      {"destination", Kind::path},
      {"forcer", Kind::flag}}},
    {"exporter_tous",
     {{"choix", Kind::choices},
      {"mode", Kind::mode},
      {"dossier", Kind::folder},
      {"tables", Kind::tables},
      {"forcer", Kind::flag}}},
    {"enregistrer_table", {{"destination", Kind::path}, {"motDePasse", Kind::password}}},
    {"ouvrir_table", {{"path", Kind::path}, {"motDePasse", Kind::password}}},
    {"restaurer_fichier", {{"source", Kind::path}, {"destination", Kind::path}}},
    {"chercher_table", {{"document", Kind::path}}},
    {"utiliser_table_document", {{"document", Kind::text}, {"entries", Kind::entries}}},
    {"restaurer_texte", {{"texte", Kind::text}}},
    {"lister_lot", {{"chemins", Kind::texts}}},
    {"ouvrir_lien", {{"url", Kind::text}}},
    {"lancer_lot",
     {{"fichiers", Kind::files},
      {"dossier", Kind::folder},
      {"mode", Kind::mode},
      {"termes", Kind::texts}}},
};

// Every key some command reads, so that random objects often reach the deeper readers.
const std::vector<std::string> keys = {
    "id",      "doc",      "page",        "largeur",   "mode",     "bloc",     "debut",
    "fin",     "onglet",   "cellules",    "categorie", "regle",    "document", "entries",
    "texte",   "chemins",  "destination", "resume",    "version",  "url",      "path",
    "termes",  "terms",    "x",           "y",         "w",        "h",        "depart",
    "arrivee", "ids",      "forcer",      "choix",     "dossier",  "tables",   "motDePasse",
    "source",  "fichiers", "items",       "table",     "separees", "format",   "mot_de_passe"};

// All values come from one seeded generator, so a run repeats the same sequence with the same
// standard library. An added or removed draw shifts every value after it, which matters when
// reproducing a failure by its seed.
class HostileValues {
 public:
  // Values are built in memory rather than parsed, so texts that are not valid UTF-8 reach the
  // commands instead of being turned away by the JSON parser.
  explicit HostileValues(std::uint32_t seed) : random_(seed) {}

  // Cases 9 to 11 nest further and are drawn only up to depth 3. From depth 4 on, pick(9) yields 0
  // to 8, which are all finished values, so the recursion ends.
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
        // The largest unsigned 64-bit number, which no signed 64-bit integer can hold.
        return std::numeric_limits<std::uint64_t>::max();
      case 6:
        return -1.5e308;
      case 7:
        return Json::array({Json::object({{"masquer", nullptr}}), 1.5});
      case 8:
        return Json::object({{"pseudonymiser", nullptr}});
      case 9: {
        Json list = Json::array();
        // The length, 0 to 3, is drawn once, before the loop; the elements then make draws of
        // their own.
        for (std::size_t n = pick(4); n > 0; --n) list.push_back(value(depth + 1));
        return list;
      }
      default:
        return object(depth + 1);
    }
  }

  Json object(int depth = 0) {
    Json arguments = Json::object();
    // Up to six keys are drawn. A key drawn twice keeps its last value, so the object may hold
    // fewer members than draws.
    for (std::size_t n = pick(7); n > 0; --n) arguments[keys[pick(keys.size())]] = value(depth);
    return arguments;
  }

  // Every key of `command`'s own, nearly always with a value of its kind (small numbers,
  // the largest ones, hostile texts, the two modes), so that the body runs.
  Json own_keys(std::string_view command) {
    const auto found = command_keys.find(std::string(command));
    if (found == command_keys.end()) return object();
    Json arguments = Json::object();
    for (const auto& [key, kind] : found->second) {
      // The one-in-eight chance is taken for each key separately. For a command with four keys,
      // such as exporter, all four get a value of their kind in about 59% of calls (7/8 to the
      // fourth power).
      if (pick(8) == 0) {
        arguments[key] = value();
        continue;
      }
      switch (kind) {
        case Kind::number:
          // One time in four the number is 4294967295 (shift by 0) or 65535 (shift by 16), the
          // limits of 32 and 16 unsigned bits. Otherwise it is 0 to 3, a range that includes the
          // ids 1 and 2 of the documents opened first.
          arguments[key] = pick(4) == 0
                               ? Json(std::numeric_limits<std::uint32_t>::max() >> (pick(2) * 16))
                               : Json(pick(4));
          break;
        case Kind::text:
          arguments[key] = text();
          break;
        case Kind::texts:
          // An arbitrary text, a term made only of blanks (a space and a no-break space), and a
          // word joined to an arbitrary text by a control character.
          arguments[key] = Json::array({text(), " \u00a0", "personne\x1f" + text()});
          break;
        case Kind::mode:
          arguments[key] = pick(2) == 0 ? "masquer" : "pseudonymiser";
          break;
        case Kind::flag:
          arguments[key] = pick(2) == 0;
          break;
        case Kind::path:
          arguments[key] = path();
          break;
        case Kind::folder:
          // Two times in three this is the working folder itself, which exists, so that the batch
          // commands often get as far as writing.
          arguments[key] = pick(3) == 0 ? path() : ".";
          break;
        case Kind::ids:
          arguments[key] = detection_ids();
          break;
        case Kind::choices:
          // The same choice in two shapes: a pair [id, ids] and an object with those two names.
          // The inner braces become an object because each of their pairs starts with a string.
          arguments[key] = Json::array({Json::array({pick(3), detection_ids()}),
                                        {{"id", pick(3)}, {"ids", detection_ids()}}});
          break;
        case Kind::tables:
          // Null one time in three; otherwise the fields are given by position, as an array of a
          // flag, a format and a password.
          arguments[key] =
              pick(3) == 0
                  ? Json(nullptr)
                  : Json::array({pick(2) == 0, pick(2) == 0 ? "csv" : "zptable", password()});
          break;
        case Kind::password:
          arguments[key] = password();
          break;
        case Kind::entries:
          arguments[key] = Json::array({Json::array({"[PERSONNE_1]", text(), {text()}}),
                                        Json::array({text(), "", Json::array()})});
          break;
        case Kind::references:
          // "B3" and "b3" differ only in case, so the list may name one cell twice, and its last
          // reference is an arbitrary text.
          arguments[key] = Json::array({"A1", "B3", "b3", text()});
          break;
        case Kind::category:
          arguments[key] = std::array{"personne", "telephone", "zone"}[pick(3)];
          break;
        case Kind::coordinate:
          arguments[key] = coordinate();
          break;
        case Kind::point:
          arguments[key] = pick(3) == 0 ? Json() : Json::array({coordinate(), coordinate()});
          break;
        case Kind::files:
          // One batch mixes a fixture that exists, a name from the working folder that may or may
          // not exist, and an arbitrary text.
          arguments[key] =
              Json::array({(std::filesystem::path(ZEPHANE_APP_FIXTURES) / "note.txt").string(),
                           path(), text()});
          break;
      }
    }
    return arguments;
  }

  // An array inside an array, thousands of times, under one of the keys.
  // Parsed from text as a transport parses it: building it by value would copy it at
  // every level.
  Json deep_nesting() {
    constexpr std::size_t levels = 100'000;
    // The text is 200,000 characters long: all the opening brackets, then all the closing ones.
    Json nested = Json::parse(std::string(levels, '[') + std::string(levels, ']'));
    Json arguments = object();
    // Set after object() has filled the rest, so that no random member replaces it. The move hands
    // the value over; a copy would have to go through all 100,000 levels.
    arguments[keys[pick(keys.size())]] = std::move(nested);
    return arguments;
  }

 private:
  std::size_t pick(std::size_t count) {
    // Both bounds are inclusive, so the result is 0 to count - 1. The count must be at least 1:
    // with 0 the subtraction would wrap to the largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

  Json number() {
    switch (pick(6)) {
      case 0:
        // Widened before the subtraction so that the result is signed: a draw of 0 gives
        // -2147483648 and a draw of 4294967295 gives 2147483647.
        return static_cast<std::int64_t>(random_()) - (1LL << 31);
      case 1:
        return 65536;
      case 2:
        return 0.5;
      case 3:
        return std::numeric_limits<std::int64_t>::min();
      case 4:
        // Beyond the largest float, about 3.4e38, yet an ordinary double.
        return 1e39;
      default:
        return pick(3);
    }
  }

  // Points on a page, and some far beyond any page.
  Json coordinate() { return std::array{0.0, 72.5, 300.0, 612.0, -1e30, 3.4e38, -3.4e38}[pick(7)]; }

  std::string text() {
    // Several entries are not well-formed UTF-8, such as a lead byte with nothing after it. The
    // text with a NUL inside is given its length, 3, because the constructor without a length
    // would stop at the NUL.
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

  // A file name in the working folder: outputs, tables and restorings of earlier calls,
  // names the system refuses, the folder itself.
  Json path() {
    static const std::vector<std::string> names = {
        "sortie.pdf", "sortie.xlsx",     "table.zptable",
        "table.csv",  "restaure.pdf",    "",
        ".",          "absent/x.pdf",    std::string(300, 'n') + ".pdf",
        "\xff.txt",   "caf\xc3\xa9.csv", "sortie.docm"};
    return names[pick(names.size())];
  }

  // The list may be empty or name the same id more than once.
  Json detection_ids() {
    static const std::vector<std::string> ids = {"p1-1", "p2-1", "b4-c1", "b5-1", "m1", "x"};
    Json list = Json::array();
    for (std::size_t n = pick(4); n > 0; --n) list.push_back(ids[pick(ids.size())]);
    return list;
  }

  Json password() {
    switch (pick(4)) {
      case 0:
        return nullptr;
      case 1:
        return "court";
      default:
        // Drawn half the time and always the same phrase, so that a later call often brings the
        // password an earlier one used.
        return "mot de passe assez long";
    }
  }

  std::mt19937 random_;
};

// With the engine loaded and a PDF and a workbook open (ids 1 and 2), so that the calls
// reach the document commands' bodies.
void open_documents(DispatchHarness& harness) {
  const std::vector<std::filesystem::path> folders{pdf::reported_program_path()->parent_path() /
                                                   "pdf"};
  pdf::load_pdf_engine_from(harness.state().engine, pdf::engine_load_error(), folders);
  // The order matters: it gives the PDF id 1 and the workbook id 2. The engine is loaded above,
  // before the PDF is opened.
  for (const char* name : {"trois-pages.pdf", "salaries.xlsx"}) {
    const auto opened = harness.call(
        "ouvrir_document", {{"path", std::filesystem::path(ZEPHANE_APP_FIXTURES) / name}});
    ASSERT_TRUE(opened.reply.ok) << opened.reply.text;
  }
}

// Makes a temporary folder the working folder of the process while it lives, so that the
// files the calls write by relative names land there.
class WorkingFolder {
 public:
  // folder_ is declared before before_, so the temporary folder is made first; the current folder
  // is then noted, and only after that changed.
  WorkingFolder() : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.path());
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  // The body of a destructor runs before the members are destroyed, so the process has left the
  // temporary folder by the time folder_ removes it.
  ~WorkingFolder() { std::filesystem::current_path(before_); }

 private:
  testing::TemporaryFolder folder_;
  std::filesystem::path before_;
};

TEST(DispatcherFuzz, AnswersEveryHostileCallExactlyOnce) {
  // Declared before the harness, and so destroyed after it: the dispatcher is gone before the
  // working folder changes back.
  const WorkingFolder working_folder;
  DispatchHarness harness;
  open_documents(harness);
  HostileValues values(20260105);
  constexpr int calls_per_command = 60;

  std::mutex mutex;
  std::condition_variable all_answered;
  std::vector<int> answers;
  std::vector<std::string> problems;
  std::size_t sent = 0;

  const auto send = [&](std::string_view command, Json arguments) {
    // Calls are sent from the test's thread only, so this counter needs no lock. The number is the
    // call's index in `answers`.
    const std::size_t call = sent++;
    {
      std::lock_guard lock(mutex);
      // The counter exists before the dispatch, since the answer may come from another thread or
      // before dispatch returns. The lock also covers the vector's growth, which may move the
      // counters while an earlier call is being answered.
      answers.push_back(0);
    }
    const std::string name(command);
    harness.dispatcher().dispatch(command, std::move(arguments),
                                  Responder([&, call, name](Reply reply) {
                                    // The call's index and name are captured by value because they
                                    // are locals of `send`, which may have returned when the
                                    // answer arrives.
                                    std::lock_guard lock(mutex);
                                    if (++answers[call] != 1)
                                      problems.push_back(name + " a répondu deux fois");
                                    // accept checks the syntax without building the value and
                                    // without throwing.
                                    if (reply.ok && !Json::accept(reply.text)) {
                                      problems.push_back(name + " : réponse qui n'est pas du JSON");
                                    }
                                    if (!reply.ok && reply.text.empty())
                                      problems.push_back(name + " : erreur vide");
                                    // An error is a normal outcome here, unless its text is empty
                                    // or starts with these words.
                                    if (!reply.ok && reply.text.starts_with("Erreur interne")) {
                                      problems.push_back(name + " : " + reply.text);
                                    }
                                    all_answered.notify_all();
                                  }),
                                  harness.events());
  };
  // A generator apart from `values`, so that the interleaved calls take no draws from the hostile
  // values.
  std::mt19937 order(7);
  for (const Command& command : program_commands()) {
    for (int round = 0; round < calls_per_command; ++round) {
      // The tests are tried in order, so a multiple of 10 never reaches the even case. The 60
      // rounds give 3 deep nestings (1, 21, 41), 6 bare values, 24 calls with the command's own
      // keys and 27 random objects.
      Json arguments = round % 20 == 1   ? values.deep_nesting()
                       : round % 10 == 0 ? values.value()
                       : round % 2 == 0  ? values.own_keys(command.name)
                                         : values.object();
      // Back to back with the call, a change of the active document or of its selections.
      if (round % 3 == 0) {
        // Picks 1 or 2, the ids given by open_documents. Nothing waits for the answer, so this
        // call and the next may overlap.
        send("activer_document", {{"id", 1 + order() % 2}});
      } else if (round % 3 == 1) {
        send("selection_texte", {{"bloc", order() % 3}, {"debut", 0}, {"fin", 5}});
      }
      send(command.name, std::move(arguments));
    }
  }

  std::unique_lock lock(mutex);
  // The two minutes are for all the calls together. The wait releases the mutex so that answers
  // can be counted, and holds it again whenever the counters are read.
  const bool done = all_answered.wait_for(lock, std::chrono::minutes(2), [&] {
    for (const int count : answers) {
      if (count == 0) return false;
    }
    return true;
  });
  EXPECT_TRUE(done) << "des appels sont restés sans réponse";
  EXPECT_EQ(answers.size(), sent);
  // The lock is still held here, so the list cannot change while it is read. The message is
  // evaluated only when the expectation fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace zephane::app
