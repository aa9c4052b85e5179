/*
 * Turns the arguments of each command into calls on the table functions, and their results into
 * JSON text, "null" when there is nothing to tell. Two slots of the state are used: the last
 * export's table, which is only copied here, and the restore table, which is loaded, read and
 * closed. Where file work follows, the turn is passed before it.
 */
#include "tables/table_commands.h"

#include <utility>

#include "common/json_text.h"
#include "state/guarded_slot.h"
#include "tables/file_restoring.h"
#include "tables/restore_table.h"
#include "tables/table_answers.h"
#include "tables/table_candidate.h"
#include "tables/table_files.h"

namespace zephane::app {

namespace {

constexpr std::string_view no_table_to_save_message =
    "Aucune table de correspondance à enregistrer.";

// Copies the table out, so that encrypting and writing it happen without the slot's lock.
Result<Table> last_export_table(CommandContext& context) {
  return with_slot(context.state.last_export_table,
                   [](std::optional<Table>& held) -> Result<Table> {
                     if (!held) return fail(std::string(no_table_to_save_message));
                     return *held;
                   });
}

Result<std::string> loaded_answer(CommandContext& context, Table table) {
  // Built first, because the next line moves the table away; it is answered only if the load
  // succeeds.
  std::string answer = table_info_json(table);
  auto loaded = load_restore_table(context.state.restore_table, std::move(table));
  if (!loaded) return fail(std::move(loaded.error()));
  return answer;
}

}  // namespace

Result<std::string> chercher_table(const ChercherTableArguments& arguments, CommandContext&) {
  const auto candidate = existing_table_candidate(arguments.document);
  // A path found is answered as a quoted JSON string, so it cannot be confused with the bare null
  // of no candidate.
  return candidate ? json_text(Json(candidate->string())) : "null";
}

Result<std::string> utiliser_table_document(const UtiliserTableDocumentArguments& arguments,
                                            CommandContext& context) {
  // The table is made from the entries received, without any file or password, and replaces the
  // restore table held.
  return loaded_answer(context, table::new_table(arguments.document, arguments.entries));
}

Result<std::string> fermer_table(CommandContext& context) {
  // Succeeds with no table loaded too, so closing twice does no harm.
  auto closed = close_restore_table(context.state.restore_table);
  if (!closed) return fail(std::move(closed.error()));
  return "null";
}

Result<std::string> restaurer_texte(const RestaurerTexteArguments& arguments,
                                    CommandContext& context) {
  auto restored = restore_pasted_text(context.state.restore_table, arguments.texte);
  if (!restored) return fail(std::move(restored.error()));
  // The answer is an array of two items, the restored text and then its report.
  return json_text(
      nlohmann::ordered_json::array({restored->text, restore_report_value(restored->report)}));
}

Result<std::string> enregistrer_table(const EnregistrerTableArguments& arguments,
                                      CommandContext& context) {
  auto table = last_export_table(context);
  // The copy is all this command needs from the state, so the turn passes before the encryption
  // and the write, also when there was no table.
  context.turn.pass();
  if (!table) return fail(std::move(table.error()));
  auto saved = save_table_file(*table, arguments.destination, arguments.mot_de_passe);
  if (!saved) return fail(std::move(saved.error()));
  return "null";
}

Result<std::string> ouvrir_table(const OuvrirTableArguments& arguments, CommandContext& context) {
  // Reads nothing of the state before its end, when it loads the table.
  context.turn.pass();
  auto table = open_table_file(arguments.path, arguments.mot_de_passe);
  // Returning here leaves the restore table as it was: a wrong password does not unload the one
  // held.
  if (!table) return fail(std::move(table.error()));
  return loaded_answer(context, std::move(*table));
}

Result<std::string> restaurer_fichier(const RestaurerFichierArguments& arguments,
                                      CommandContext& context) {
  // The turn is handed on and not passed here, since restore_into_file must first copy the
  // entries.
  auto report =
      restore_into_file(context.state, arguments.source, arguments.destination, context.turn);
  if (!report) return fail(std::move(report.error()));
  return json_text(restore_report_value(*report));
}

}  // namespace zephane::app
