// The dispatcher through its one entry, as the window and the test host call it.

#include "host/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dispatch_harness.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::app {
namespace {

using testing::DispatchHarness;

// Builds the whole sentence an argument error must carry, closing full stop included, so the
// causes in the tests are given without one. For example "doc", "rendu_page" and "argument absent"
// give "Argument « doc » de la commande « rendu_page » : argument absent."
std::string argument_error(std::string_view key, std::string_view command, std::string_view cause) {
  return "Argument « " + std::string(key) + " » de la commande « " + std::string(command) +
         " » : " + std::string(cause) + ".";
}

// A name must match a command byte for byte. The names tried differ from a real one by a capital,
// a lost last letter, a trailing space or a hyphen, and one is empty; the refusal quotes each
// exactly as it was received.
TEST(Dispatcher, DeclinesNamesThatAreNotExactlyACommand) {
  DispatchHarness harness;
  for (const char* name : {"Profils", "profil", "profils ", "", "rendu-page", "RENDU_PAGE"}) {
    SCOPED_TRACE(name);
    const auto answer = harness.call(name);
    EXPECT_EQ(answer.reply, Reply::error("Commande inconnue : « " + std::string(name) + " »"));
  }
}

TEST(Dispatcher, HasEveryCommandOfThePage) {
  // The comparison below is between vectors, so the order of the command table counts as much as
  // its content. A command that is added, renamed or moved in the table must be changed here at
  // the same position.
  const std::vector<std::string_view> expected = {"profils",
                                                  "types_documents",
                                                  "activer_document",
                                                  "fermer_document",
                                                  "rendu_page",
                                                  "nom_par_defaut",
                                                  "selection_texte",
                                                  "selection_cellules",
                                                  "retirer_selection",
                                                  "chercher_table",
                                                  "utiliser_table_document",
                                                  "fermer_table",
                                                  "restaurer_texte",
                                                  "lister_lot",
                                                  "arreter_lot",
                                                  "enregistrer_rapport_lot",
                                                  "accepter_cgu",
                                                  "etat_utilisateur",
                                                  "ouvrir_lien",
                                                  "ouvrir_document",
                                                  "ouvrir_exemple",
                                                  "definir_termes",
                                                  "selection_manuelle",
                                                  "mots_page",
                                                  "ajouter_non_traites",
                                                  "cellules_onglet",
                                                  "exporter",
                                                  "exporter_tous",
                                                  "enregistrer_table",
                                                  "ouvrir_table",
                                                  "restaurer_fichier",
                                                  "lancer_lot",
                                                  "verifier_mises_a_jour"};
  std::vector<std::string_view> names;
  for (const Command& command : program_commands()) names.push_back(command.name);
  EXPECT_EQ(names, expected);
}

// One call and the error it must end in. The arguments stay raw JSON text because the way a number
// is written matters: 3.0 is refused where 3 would be read. When the expected error comes from the
// body, such as "Aucun document ouvert.", the case proves that the arguments before it were all
// accepted.
struct ArgumentCase {
  const char* command;
  const char* arguments;
  std::string expected;  // the error: of an argument, or the body's
};

// The arguments' rules, the reading order and the optional kinds, seen from the page.
TEST(Dispatcher, ReadsArgumentsByTheirKindAndInTheirOrder) {
  // Reading stops at the first bad argument in the command's own order: with only "page" given,
  // rendu_page names "doc" and not "largeur". Bounds are tried on both sides: "doc" takes
  // 4294967295, the largest 32-bit value, and refuses 4294967296, while "page" takes 65535 and
  // refuses 65536. Items of a list are counted from 1, so the 2 in ["d1", 2] is "élément 2". Null
  // passes for optional arguments such as "termes" of ouvrir_document, "forcer" or "tables", and
  // is refused for the "motDePasse" of ouvrir_table though enregistrer_table takes it.
  const std::vector<ArgumentCase> cases = {
      {"rendu_page", R"({"doc": 1, "page": 2})",
       argument_error("largeur", "rendu_page", "argument absent")},
      {"rendu_page", R"({"page": 2})", argument_error("doc", "rendu_page", "argument absent")},
      {"rendu_page", R"({"doc": null, "page": 2, "largeur": 9})",
       argument_error("doc", "rendu_page", "valeur null refusée")},
      {"rendu_page", R"({"doc": 1.5, "page": 0, "largeur": 800})",
       argument_error("doc", "rendu_page",
                      "nombre entier attendu, reçu un nombre à virgule ou à exposant")},
      {"rendu_page", R"({"doc": 3.0, "page": 0, "largeur": 800})",
       argument_error("doc", "rendu_page",
                      "nombre entier attendu, reçu un nombre à virgule ou à exposant")},
      {"rendu_page", R"({"doc": "1", "page": 0, "largeur": 800})",
       argument_error("doc", "rendu_page", "nombre entier attendu, reçu un texte")},
      {"rendu_page", R"({"doc": 4294967295, "page": 65535, "largeur": 0})", "Document fermé."},
      {"rendu_page", R"({"doc": 4294967296, "page": 0, "largeur": 0})",
       argument_error("doc", "rendu_page", "nombre hors limites (de 0 à 4294967295)")},
      // The system would end the path at its NUL and open another file.
      {"ouvrir_document", R"({"path": "/tmp/a.pdf\u0000.txt"})",
       argument_error("path", "ouvrir_document", "chemin contenant le caractère nul")},
      {"restaurer_fichier", R"({"source": "a.pdf", "destination": "b\u0000.pdf"})",
       argument_error("destination", "restaurer_fichier", "chemin contenant le caractère nul")},
      {"mots_page", R"({"page": 65536})",
       argument_error("page", "mots_page", "nombre hors limites (de 0 à 65535)")},
      {"selection_manuelle", R"({"page": 65536, "x": 0, "y": 0, "w": 1, "h": 1})",
       argument_error("page", "selection_manuelle", "nombre hors limites (de 0 à 65535)")},
      {"selection_texte", R"({"bloc": -1, "debut": 0, "fin": 1})",
       argument_error("bloc", "selection_texte", "nombre négatif refusé")},
      {"selection_texte", R"({"bloc": 0, "debut": 18446744073709551615, "fin": 1})",
       "Aucun document ouvert."},
      {"selection_manuelle", R"({"page": 0, "x": 12, "y": 0.5, "w": 1, "h": 1})",
       "Aucun document ouvert."},
      {"selection_manuelle", R"({"page": 0, "x": 12, "y": 0, "w": 1, "h": 1, "depart": [1]})",
       argument_error("depart", "selection_manuelle", "point [x, y] attendu, reçu une liste")},
      {"selection_manuelle", R"({"page": 0, "x": 1e300, "y": 0, "w": 1, "h": 1})",
       argument_error("x", "selection_manuelle", "nombre hors limites")},
      {"exporter", R"({"mode": "masquer", "destination": "/tmp/x.pdf"})",
       argument_error("ids", "exporter", "argument absent")},
      {"exporter", R"({"ids": [], "mode": "Masquer", "destination": "/tmp/x.pdf"})",
       argument_error("mode", "exporter",
                      "valeur « Masquer » inconnue, valeurs acceptées : « masquer », "
                      "« pseudonymiser »")},
      {"exporter", R"({"ids": [], "mode": {"pseudonymiser": null}, "destination": "/x"})",
       "Aucun document ouvert."},
      {"exporter", R"({"ids": [], "mode": {"pseudonymiser": 1}, "destination": "/x"})",
       argument_error("mode", "exporter", "la valeur du membre doit être null")},
      {"exporter", R"({"ids": [], "mode": {"masquer": null, "x": null}, "destination": "/x"})",
       argument_error("mode", "exporter", "objet d'un seul membre attendu")},
      {"exporter", R"({"ids": [], "mode": "masquer", "destination": "/x", "forcer": null})",
       "Aucun document ouvert."},
      {"exporter", R"({"ids": [], "mode": "masquer", "destination": "/x", "forcer": 1})",
       argument_error("forcer", "exporter", "booléen attendu, reçu un nombre")},
      {"exporter", R"({"ids": ["d1", 2], "mode": "masquer", "destination": "/x"})",
       argument_error("ids", "exporter", "élément 2 : texte attendu, reçu un nombre")},
      {"ouvrir_document", R"({"path": "/x.pdf", "termes": null})", pdf::engine_missing_message()},
      {"ouvrir_document", R"({"path": "/x.pdf"})", pdf::engine_missing_message()},
      {"ouvrir_document", R"({"path": "/x.pdf", "termes": ["a", 1]})",
       argument_error("termes", "ouvrir_document", "élément 2 : texte attendu, reçu un nombre")},
      {"ouvrir_exemple", R"({})", "Exemple introuvable."},
      {"nom_par_defaut", R"({"mode": "masque"})",
       argument_error("mode", "nom_par_defaut",
                      "valeur « masque » inconnue, valeurs acceptées : « masquer », "
                      "« pseudonymiser »")},
      {"cellules_onglet", R"({"onglet": 0, "debut": -1, "fin": 3})",
       argument_error("debut", "cellules_onglet", "nombre négatif refusé")},
      {"definir_termes", R"({"termes": ["a"]})",
       argument_error("terms", "definir_termes", "argument absent")},
      {"lancer_lot", R"({"fichiers": [], "dossier": "/tmp", "mode": "masquer"})",
       argument_error("termes", "lancer_lot", "argument absent")},
      {"enregistrer_table", R"({"destination": "/t.zptable", "motDePasse": null})",
       "Aucune table de correspondance à enregistrer."},
      {"ouvrir_table", R"({"path": "/t.zptable", "motDePasse": null})",
       argument_error("motDePasse", "ouvrir_table", "valeur null refusée")},
      {"exporter_tous", R"({"choix": [], "mode": "masquer", "dossier": "/d", "tables": null})",
       "Le dossier de destination n'existe pas."},
      {"exporter_tous",
       R"({"choix": [[1, ["d1"]], {"id": 2, "ids": []}], "mode": "masquer", "dossier": "/d",
           "tables": [true, "csv", null]})",
       "Le dossier de destination n'existe pas."},
      {"exporter_tous", R"({"choix": [{"id": 2}], "mode": "masquer", "dossier": "/d"})",
       argument_error("choix", "exporter_tous", "élément 1 : membre « ids » : argument absent")},
      {"exporter_tous",
       R"({"choix": [], "mode": "masquer", "dossier": "/d", "tables": [true, "csv"]})",
       argument_error("tables", "exporter_tous", "liste de 3 éléments attendue, reçu 2 éléments")},
      {"selection_cellules", R"({"onglet": 0, "cellules": ["A1"], "categorie": {"zone": null}})",
       "Aucun document ouvert."},
      {"selection_cellules", R"({"onglet": 0, "cellules": ["A1"], "categorie": "Zone"})",
       argument_error("categorie", "selection_cellules",
                      "valeur « Zone » inconnue, valeurs acceptées : « personne », « email », "
                      "« telephone », « iban », « nir », « carte_bancaire », « siret », "
                      "« adresse », « lieu », « date », « plaque », « societe », "
                      "« nationalite », « identifiant », « terme », « manuel », « zone »")},
      {"enregistrer_rapport_lot", R"({"destination": "/r.csv", "resume": [[]]})",
       argument_error("resume", "enregistrer_rapport_lot",
                      "liste de 2 éléments attendue, reçu 1 éléments")},
      {"rendu_page", R"([1, 2, 3])",
       argument_error("doc", "rendu_page", "les arguments ne forment pas un objet JSON")},
  };
  // One harness serves the whole table, which works because each case is expected to fail and so
  // opens no document. A case that succeeded in opening one would change the later answers that
  // rely on "Aucun document ouvert."
  DispatchHarness harness;
  for (const ArgumentCase& test : cases) {
    SCOPED_TRACE(std::string(test.command) + " " + test.arguments);
    // The whole reply is compared, so a case fails if the text is right but comes as a normal
    // answer.
    EXPECT_EQ(harness.call_text(test.command, test.arguments).reply, Reply::error(test.expected));
  }
}

// A text of `levels` nested arrays, parsed as the transports parse what they receive.
Json nested_arrays(std::size_t levels) {
  // The brackets are nested by repetition: 2 levels give "[[]]". At least one level is needed,
  // since zero would give an empty text, which is not JSON.
  return Json::parse(std::string(levels, '[') + std::string(levels, ']'));
}

// The depth must be checked before arguments are read by kind, because code that recurses into a
// value 100,000 levels deep could exhaust the stack. The test also pins the exact bound: 64 levels
// pass.
TEST(Dispatcher, RefusesArgumentsNestedTooDeepBeforeAnythingWalksThem) {
  DispatchHarness harness;
  const std::string cause = "la valeur est imbriquée sur plus de 64 niveaux";
  // The same member goes to each command, whether or not that command reads a "motDePasse". The
  // expected answer is the same everywhere, so the check cannot depend on the arguments a command
  // declares.
  for (const Command& command : program_commands()) {
    SCOPED_TRACE(command.name);
    // The object is built anew in each turn because the call takes it by move and leaves nothing
    // to reuse.
    Json member = Json::object();
    member["motDePasse"] = nested_arrays(100'000);
    EXPECT_EQ(harness.call(command.name, std::move(member)).reply,
              Reply::error(argument_error("motDePasse", command.name, cause)));
    // Here the arguments value is itself the nested list, so there is no member to name and the
    // error speaks of the command's arguments as a whole.
    EXPECT_EQ(harness.call(command.name, nested_arrays(100'000)).reply,
              Reply::error("Arguments de la commande « " + std::string(command.name) +
                           " » : " + cause + "."));
  }
  // 64 levels, the arguments object among them, are read as usual.
  Json at_the_bound = Json::object();
  // The object counts as one level and the arrays add 63, which makes exactly 64. The value must
  // then reach the reader of "version", which refuses it for its kind and not for its depth.
  at_the_bound["version"] = nested_arrays(63);
  const Reply read = harness.call("accepter_cgu", std::move(at_the_bound)).reply;
  // Only the first 60 bytes are compared, since the real cause may go on after "texte attendu"
  // where the helper puts a full stop. The quotation marks take two bytes each in UTF-8, so the
  // cut falls just after the first letter of the cause: the argument, the command and that "t" are
  // checked. The depth error would have an "l" there.
  EXPECT_TRUE(read.text.starts_with(
      argument_error("version", "accepter_cgu", "texte attendu").substr(0, 60)))
      << read.text;
  // Makes sure that the depth refusal appears nowhere in the answer, not merely that it does not
  // open it.
  EXPECT_EQ(read.text.find(cause), std::string::npos) << read.text;
}

// A command that runs at once must answer on the caller's own thread and before the call returns.
// The harness records both facts with the reply.
TEST(Dispatcher, AnswersACommandRunAtOnceBeforeReturning) {
  DispatchHarness harness;
  // The command reads no argument, so an unknown member is passed over and not refused.
  const auto answer = harness.call("arreter_lot", Json::parse(R"({"ignored": 1})"));
  EXPECT_EQ(answer.reply, Reply::answer("null"));
  EXPECT_TRUE(answer.before_return);
  EXPECT_EQ(answer.thread, std::this_thread::get_id());
  // The stop flag is raised even though no batch was started in this test.
  EXPECT_TRUE(harness.state().batch_stop.load());
}

// For a command run on a worker, reading the arguments is part of the task: even an error found
// before the body starts comes from another thread than the caller's.
TEST(Dispatcher, SendsATaskArgumentErrorFromAWorker) {
  DispatchHarness harness;
  const auto answer = harness.call("exporter", Json::object());
  EXPECT_EQ(answer.reply, Reply::error(argument_error("ids", "exporter", "argument absent")));
  EXPECT_NE(answer.thread, std::this_thread::get_id());
}

TEST(Dispatcher, AnswersAPoisonedSlotOnceWithTheInternalError) {
  DispatchHarness harness;
  // The exception leaves with_lock while the lock is held, which is what poisons the slot. The
  // catch then absorbs it so that the test can go on to call commands on that state.
  try {
    (void)harness.user_state().with_lock([](const std::filesystem::path&) -> Result<int> {
      // The lambda does nothing but throw, so its return type has to be written out; it would
      // otherwise be deduced as void and not as a Result.
      throw std::runtime_error("interrompu");
    });
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(harness.call("etat_utilisateur").reply,
            Reply::error("Erreur interne : état indisponible."));
  // The arguments are valid here, so the error can only come from the slot. This second call also
  // shows that the first one did not clear the poisoning.
  EXPECT_EQ(harness.call("accepter_cgu", Json::parse(R"({"version": "V1"})")).reply,
            Reply::error("Erreur interne : état indisponible."));
}

// A body that throws while it holds a lock: answered once, and the lock stays poisoned.
Result<std::string> throw_under_documents_lock(const Call& call) {
  // The guard is a local, so it is released while the exception unwinds the stack. That release
  // during unwinding is what marks the lock as poisoned.
  auto documents = call.context.state.documents.lock();
  // Written before the throw so that the test can see afterwards that a half-done change stays in
  // place: nothing is rolled back.
  documents->last_id = 7;
  throw std::logic_error("cassé");
}

// Both entries share one body and differ only in where they run, so any difference between the two
// answers would come from the dispatcher and not from the command.
constexpr Command throwing_commands[] = {
    {"en_direct", Runs::at_once, throw_under_documents_lock},
    {"en_tache", Runs::on_worker, throw_under_documents_lock},
};

TEST(Dispatcher, TurnsAnExceptionIntoOneInternalErrorAndPoisonsTheLockHeld) {
  for (const char* name : {"en_direct", "en_tache"}) {
    SCOPED_TRACE(name);
    // A new harness for each name, since poisoning lasts: with a shared one, the second command
    // would find the lock already poisoned and its own effect could not be told apart.
    DispatchHarness harness(throwing_commands);
    // The reply joins the command's name, a blank line and the text of the exception, so "cassé"
    // must come through unchanged.
    EXPECT_EQ(harness.call(name).reply,
              Reply::error("Erreur interne : la commande « " + std::string(name) +
                           " » a échoué.\n\nDétail : cassé"));
    // A poisoned lock can still be taken. The guard reports its condition through poisoned(), and
    // it is for the caller to look before relying on the data.
    const auto documents = harness.state().documents.lock();
    EXPECT_TRUE(documents.poisoned());
    EXPECT_EQ(documents->last_id, 7u);
  }
}

// A caller waits for exactly one reply, so a responder must send one in every outcome: a second
// send is dropped, and destruction without a send supplies the error. Each block ends a lifetime,
// because that error only goes out from the destructor.
TEST(Responder, AnswersOnceAndSendsTheInternalErrorWhenDroppedUnanswered) {
  std::vector<Reply> sent;
  {
    // The list is captured by reference and declared outside the blocks, so it is still alive when
    // the destructors write to it.
    Responder responder([&](Reply reply) { sent.push_back(std::move(reply)); });
    responder.send(Reply::answer("1"));
    responder.send(Reply::answer("2"));
  }
  {
    Responder unanswered([&](Reply reply) { sent.push_back(std::move(reply)); });
  }
  {
    Responder first([&](Reply reply) { sent.push_back(std::move(reply)); });
    // The move hands over the duty to answer. Both objects die at the end of the block, yet one
    // error is expected: the emptied one must stay silent.
    Responder moved(std::move(first));
  }
  // Three entries for three blocks: the first answer alone, then one error for the dropped
  // responder and one for the moved pair.
  EXPECT_EQ(sent, (std::vector<Reply>{Reply::answer("1"), Reply::error(unanswered_call_message),
                                      Reply::error(unanswered_call_message)}));
}

}  // namespace
}  // namespace zephane::app
