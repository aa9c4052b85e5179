// Running a folder batch through the dispatcher: the items and events, the stop request,
// the numbering across files and its roll-back, the batch's table.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "produced_files.h"

namespace zephane::app::testing {
namespace {

namespace fs = std::filesystem;

// A term is the word personne, the byte 0x1F, then the name. A hex escape takes in every hex digit
// that follows, so these literals work because J, P and L are not hex digits; a name starting with
// A to F would need its literal split after the escape.
constexpr const char* jean = "personne\x1FJean Dupont";
constexpr const char* paul = "personne\x1FPaul Martin";
constexpr const char* lucie = "personne\x1FLucie Bernard";

Json batch(const std::vector<fs::path>& files, const fs::path& folder, const char* mode,
           const std::vector<std::string>& terms = {}) {
  Json paths = Json::array();
  for (const fs::path& file : files) paths.push_back(file.string());
  return {{"fichiers", paths}, {"dossier", folder}, {"mode", mode}, {"termes", terms}};
}

// A Word document whose text names `person`, who also stands in a part the writer leaves
// alone, so that its verification refuses it.
fs::path refused_docx(const TempFolder& folder, const std::string& person) {
  folder.write("paquet/[Content_Types].xml", "<Types/>");
  folder.write("paquet/word/document.xml", "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>" +
                                               person +
                                               " signe.</w:t></w:r></w:p></w:body></w:document>");
  folder.write("paquet/customXml/item1.xml", "<client>" + person + "</client>");
  // Zipping from inside paquet puts [Content_Types].xml at the root of the archive, not under a
  // folder. As zip is quiet and echo runs only if cd and zip succeed, the output is exactly ok
  // when the package was made.
  EXPECT_EQ(command_output("cd " + quoted(folder.path() / "paquet") +
                           " && zip -q -r ../annexe.docx . && echo ok"),
            "ok\n");
  return folder.path() / "annexe.docx";
}

std::vector<std::string> statuses(const Json& summary) {
  std::vector<std::string> texts;
  for (const Json& item : summary["items"]) texts.push_back(item["status"].get<std::string>());
  return texts;
}

// Each event's payload, parsed.
std::vector<Json> progress(CommandHarness& commands) {
  std::vector<Json> payloads;
  for (const RecordedEvents::Event& event : commands.events().events()) {
    EXPECT_EQ(event.name, "lot-progression");
    payloads.push_back(Json::parse(event.payload));
  }
  return payloads;
}

// Gives the state an earlier table, so that a test can tell a batch that empties it from one that
// leaves it alone.
void keep_a_table(CommandHarness& commands) {
  *commands.state().last_export_table.lock() =
      table::new_table("avant", {{"[PERSONNE_1]", "Nom de personne", {"Ancien"}}});
}

TEST(LancerLot, RefusesAMissingFolderBeforeAnythingElse) {
  TempFolder folder;
  const fs::path file = folder.write("note.txt", "Jean Dupont");
  CommandHarness commands;
  commands.state().batch_stop = true;
  for (const fs::path& destination : {file, folder.path() / "absent"}) {
    EXPECT_EQ(commands.call("lancer_lot", batch({file}, destination, "masquer")),
              Reply::error("Le dossier de destination n'existe pas."));
  }
  EXPECT_TRUE(commands.events().events().empty());
  // A batch clears this flag when it starts, so finding it still set shows that the refusal came
  // first.
  EXPECT_TRUE(commands.state().batch_stop.load());
}

TEST(LancerLot, AnEmptyListAnswersAnEmptySummaryAndEmptiesTheLastExportTable) {
  TempFolder out;
  CommandHarness commands;
  keep_a_table(commands);
  EXPECT_EQ(commands.call("lancer_lot", batch({}, out.path(), "pseudonymiser")),
            Reply::answer(R"({"items":[],"table":[]})"));
  EXPECT_TRUE(commands.events().events().empty());
  EXPECT_FALSE(commands.state().last_export_table.lock()->has_value());
}

TEST(LancerLot, WithoutTheEngineFailsWithoutTouchingAFile) {
  TempFolder out;
  CommandHarness commands(Engine::missing);
  EXPECT_EQ(commands.call("lancer_lot", batch({app_fixture("note.txt")}, out.path(), "masquer")),
            Reply::error(pdf::engine_missing_message()));
  EXPECT_TRUE(fs::is_empty(out.path()));
  EXPECT_TRUE(commands.events().events().empty());
}

TEST(LancerLot, FilesThatCannotBeOpenedFailAloneAndTheSamePathTwiceIsWrittenTwice) {
  TempFolder sources;
  const fs::path note = sources.write("contrat.txt", "Contrat de Jean Dupont.\n");
  const fs::path old_word = sources.write("lettre.doc", "ancien format");
  TempFolder out;
  CommandHarness commands;
  keep_a_table(commands);
  // One term is blank and the other padded with spaces; neither may fail the batch nor add a
  // second value to the note, whose message below counts one.
  const Json summary = answer_of(commands.call(
      "lancer_lot", batch({sources.path() / "absent.pdf", old_word, note, note,
                           sources.path() / "dossier/", sources.path() / ".."},
                          out.path(), "masquer", {"   ", std::string("  ") + jean + " "})));

  EXPECT_EQ(statuses(summary),
            (std::vector<std::string>{"erreur", "erreur", "ok", "ok", "erreur", "erreur"}));
  const Json& items = summary["items"];
  EXPECT_EQ(items[0]["name"], "absent.pdf");
  EXPECT_FALSE(items[0]["message"].get<std::string>().empty());
  EXPECT_EQ(items[1]["message"], "Ce format doit d'abord être enregistré au format .docx.");
  for (const int failed : {0, 1}) {
    EXPECT_EQ(items[failed]["output"], nullptr);
    EXPECT_EQ(items[failed]["detections"], 0);
    EXPECT_EQ(items[failed]["warnings"], Json::array());
  }
  EXPECT_EQ(items[2]["output"], (out.path() / "contrat-masque.txt").string());
  EXPECT_EQ(items[3]["output"], (out.path() / "contrat-masque 2.txt").string());
  EXPECT_EQ(items[3]["message"], "1 donnée(s) traitée(s), vérifié.");
  // A trailing slash does not empty the name, but .. has no name to show, so source is what still
  // identifies that item.
  EXPECT_EQ(items[4]["name"], "dossier");
  EXPECT_EQ(items[5]["name"], "");
  EXPECT_EQ(items[5]["source"], (sources.path() / "..").string());
  expect_none_readable(Reader::text, out.path() / "contrat-masque 2.txt", {"Jean", "Dupont"});
  EXPECT_EQ(read_file(note), "Contrat de Jean Dupont.\n");
  EXPECT_EQ(summary["table"], Json::array());
  EXPECT_FALSE(commands.state().last_export_table.lock()->has_value());

  const std::vector<Json> events = progress(commands);
  ASSERT_EQ(events.size(), 6u);
  for (std::size_t index = 0; index < events.size(); ++index) {
    // Failed files send an event too, numbered from 0 in the order of the list, and each carries
    // the very item the summary returns.
    EXPECT_EQ(events[index]["index"], index);
    EXPECT_EQ(events[index]["total"], 6);
    EXPECT_EQ(events[index]["item"], items[index]);
  }
}

TEST(LancerLot, ARefusedFileIsNotWrittenAndItsLabelsAreForgotten) {
  TempFolder sources;
  const fs::path first = sources.write("un.txt", "Contrat de Jean Dupont.\n");
  const fs::path refused = refused_docx(sources, "Paul Martin");
  const fs::path third = sources.write("trois.txt", "Lucie Bernard et Jean Dupont.\n");
  TempFolder out;
  CommandHarness commands;
  // The first file gives Jean Dupont number 1. The refused one would give Paul Martin number 2,
  // but that label is rolled back, so in the third file Lucie Bernard takes number 2 while Jean
  // Dupont keeps 1. Were the refused label kept, Lucie Bernard would be 3 and the table would list
  // a person found in no output.
  const Json summary =
      answer_of(commands.call("lancer_lot", batch({first, refused, third}, out.path(),
                                                  "pseudonymiser", {jean, paul, lucie})));

  EXPECT_EQ(statuses(summary), (std::vector<std::string>{"ok", "refuse", "ok"}));
  const Json& blocked = summary["items"][1];
  EXPECT_EQ(blocked["message"],
            "Non écrit : la vérification a trouvé des données encore présentes. Données "
            "concernées : Nom de personne.");
  EXPECT_EQ(blocked["output"], nullptr);
  EXPECT_EQ(blocked["treated"], 1);
  EXPECT_EQ(read_file(out.path() / "trois-pseudonymise.txt"), "[PERSONNE_2] et [PERSONNE_1].\n");
  EXPECT_EQ(summary["table"], Json::parse(R"([
      {"pseudonym": "[PERSONNE_1]", "category": "Nom de personne", "values": ["Jean Dupont"]},
      {"pseudonym": "[PERSONNE_2]", "category": "Nom de personne", "values": ["Lucie Bernard"]}])"));
  // The empty braces are the end iterator, so this counts folder entries: two copies, and nothing
  // left over from the refused one.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), {}), 2);

  const std::optional<Table> kept = *commands.state().last_export_table.lock();
  ASSERT_TRUE(kept.has_value());
  // The name counts the files asked for, the refused one included, while the entries come only
  // from the files written.
  EXPECT_EQ(kept->document, "Lot de 3 document(s)");
  ASSERT_EQ(kept->entries.size(), 2u);
  EXPECT_EQ(kept->entries[1].values, std::vector<std::string>{"Lucie Bernard"});
}

std::vector<fs::path> five_notes(const TempFolder& sources) {
  std::vector<fs::path> files;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
    files.push_back(sources.write(name, "Contrat de Jean Dupont.\n"));
  }
  return files;
}

TEST(LancerLot, AStopFinishesTheFileUnderWayAndCancelsTheOthers) {
  TempFolder sources;
  const std::vector<fs::path> files = five_notes(sources);
  TempFolder out;
  CommandHarness commands;
  // The page asks for the stop while the first file is under way; its event is the
  // first moment a test can see that.
  commands.events().on_emit = [&](std::string_view, const std::string& payload) {
    // The stop is sent on the first event alone. That event carries the finished item, so the
    // first file is already written, and the flag is found before the second begins: one ok, then
    // four annule.
    if (Json::parse(payload)["index"] == 0) {
      EXPECT_EQ(commands.dispatch().call("arreter_lot").reply, Reply::answer("null"));
    }
  };
  const Json summary =
      answer_of(commands.call("lancer_lot", batch(files, out.path(), "pseudonymiser", {jean})));
  EXPECT_EQ(statuses(summary),
            (std::vector<std::string>{"ok", "annule", "annule", "annule", "annule"}));
  EXPECT_EQ(summary["items"][0]["output"], (out.path() / "a-pseudonymise.txt").string());
  for (int index = 1; index < 5; ++index) {
    const Json& item = summary["items"][index];
    EXPECT_EQ(item["message"], "Lot interrompu.");
    EXPECT_EQ(item["output"], nullptr);
    EXPECT_EQ(item["detections"], 0);
  }
  EXPECT_EQ(progress(commands).size(), 5u);
  EXPECT_EQ(progress(commands).back()["index"], 4);
  // The table keeps the label given before the stop, as the first copy needs it to be restored.
  EXPECT_EQ(summary["table"].size(), 1u);
  EXPECT_EQ(commands.state().last_export_table.lock()->value().document, "Lot de 5 document(s)");

  // A stop asked while no batch runs is forgotten by the next one.
  commands.events().on_emit = nullptr;
  EXPECT_EQ(commands.call("arreter_lot"), Reply::answer("null"));
  const Json again =
      answer_of(commands.call("lancer_lot", batch(files, out.path(), "masquer", {jean})));
  EXPECT_EQ(statuses(again), (std::vector<std::string>(5, "ok")));
}

// What the dispatcher answers later, from a worker.
std::future<Reply> call_later(CommandHarness& commands, std::string_view name, Json arguments) {
  // Shared with the responder, as the promise must outlive this function: the reply may come from
  // a worker after the future has been returned. It can be set only once, so a second reply would
  // throw.
  auto answer = std::make_shared<std::promise<Reply>>();
  std::future<Reply> future = answer->get_future();
  commands.dispatch().dispatcher().dispatch(
      name, std::move(arguments), Responder([answer](Reply reply) { answer->set_value(reply); }),
      commands.events());
  return future;
}

TEST(LancerLot, AStopIsDeliveredAtOnceWhileCommandsWaitForTheEngine) {
  TempFolder sources;
  const std::vector<fs::path> files = five_notes(sources);
  TempFolder out;
  CommandHarness commands;
  // Declared outside the block because their results can be read only after the engine's lock is
  // released; a get() inside it would wait for ever.
  std::future<Reply> batch_answer;
  std::future<Reply> opening;
  {
    const auto engine = commands.engine().lock();
    // The batch clears the flag on starting; once it is cleared the batch waits here.
    commands.state().batch_stop = true;
    // The flag must be set before this call. Otherwise the loop below could end before the batch
    // had started, and the stop could then be cleared by the batch's own start and lost.
    batch_answer = call_later(commands, "lancer_lot", batch(files, out.path(), "masquer"));
    while (commands.state().batch_stop.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    opening = call_later(commands, "ouvrir_document", {{"path", files[0]}});

    // This thread still holds the engine, so the stop can answer only if it needs neither the lock
    // nor a turn behind the waiting commands.
    const Answer stop = commands.dispatch().call("arreter_lot");
    EXPECT_EQ(stop.reply, Reply::answer("null"));
    EXPECT_TRUE(stop.before_return);
    // Shows that the batch was still waiting when the stop was answered; 50 ms is only the time
    // given to catch an early reply.
    EXPECT_EQ(batch_answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  }
  const Json summary = answer_of(batch_answer.get());
  EXPECT_EQ(statuses(summary), (std::vector<std::string>(5, "annule")));
  EXPECT_EQ(progress(commands).size(), 5u);
  EXPECT_TRUE(fs::is_empty(out.path()));
  // The stop concerns the batch alone: the document queued behind it still opens once the engine
  // is free.
  EXPECT_TRUE(opening.get().ok);
}

}  // namespace
}  // namespace zephane::app::testing
