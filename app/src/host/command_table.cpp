#include "host/command_table.h"

#include <array>

#include "batch/batch_list.h"
#include "batch/batch_report.h"
#include "batch/batch_run.h"
#include "command/command_arguments.h"
#include "documents/document_commands.h"
#include "exports/export_commands.h"
#include "links/web_link.h"
#include "references/reference_lists.h"
#include "selections/selection_commands.h"
#include "tables/table_commands.h"
#include "updates/update_check.h"
#include "user_state/user_state_commands.h"

namespace zephane::app {

namespace {

// A command whose body reads no argument; it answers whatever the object carries.
template <auto body>
Result<std::string> without_arguments(const Call& call) {
  return body(call.context);
}

template <auto read, auto body>
Result<std::string> with_arguments(const Call& call) {
  auto arguments = read(ArgumentReader(call.command, call.arguments));
  if (!arguments) return fail(arguments.error());
  return body(*arguments, call.context);
}

Result<std::string> profils(CommandContext&) { return profiles_answer(); }
Result<std::string> types_documents(CommandContext&) { return document_types_answer(); }

Result<std::string> arreter_lot(CommandContext& context) {
  context.state.batch_stop.store(true, std::memory_order_relaxed);
  return "null";
}

Result<std::string> lister_lot_command(const ListerLotArguments& arguments, CommandContext&) {
  return lister_lot(arguments);
}

Result<std::string> enregistrer_rapport_lot_command(const EnregistrerRapportLotArguments& arguments,
                                                    CommandContext&) {
  return enregistrer_rapport_lot(arguments);
}

Result<std::string> ouvrir_lien_command(const OuvrirLienArguments& arguments,
                                        CommandContext& context) {
  return ouvrir_lien(arguments, context.links);
}

Result<std::string> accepter_cgu_command(const AccepterCguArguments& arguments,
                                         CommandContext& context) {
  return accepter_cgu(arguments, context.user_state);
}

Result<std::string> verifier_mises_a_jour_command(CommandContext& context) {
  // The network may take long; the check reads the user state only to write its date.
  context.turn.pass();
  return verifier_mises_a_jour(context.updates, context.user_state);
}

Result<std::string> etat_utilisateur_command(CommandContext& context) {
  return etat_utilisateur(context.user_state);
}

constexpr auto at_once = Runs::at_once;
constexpr auto on_worker = Runs::on_worker;
constexpr auto last_export_table = StatePart::last_export_table;
constexpr auto kept_export = StatePart::kept_export;
constexpr auto restore_table = StatePart::restore_table;
constexpr auto user_state = StatePart::user_state;

constexpr std::array commands = {
    Command{"profils", at_once, without_arguments<profils>},
    Command{"types_documents", at_once, without_arguments<types_documents>},
    Command{"activer_document", on_worker,
            with_arguments<read_document_id_arguments, activer_document>},
    Command{"fermer_document", on_worker,
            with_arguments<read_document_id_arguments, fermer_document>},
    Command{"rendu_page", on_worker, with_arguments<read_rendu_page_arguments, rendu_page>},
    Command{"nom_par_defaut", on_worker,
            with_arguments<read_nom_par_defaut_arguments, nom_par_defaut>},
    Command{"selection_texte", on_worker,
            with_arguments<read_selection_texte_arguments, selection_texte>},
    Command{"selection_cellules", on_worker,
            with_arguments<read_selection_cellules_arguments, selection_cellules>},
    Command{"retirer_selection", on_worker,
            with_arguments<read_retirer_selection_arguments, retirer_selection>},
    Command{"chercher_table", at_once,
            with_arguments<read_chercher_table_arguments, chercher_table>},
    Command{"utiliser_table_document", on_worker,
            with_arguments<read_utiliser_table_document_arguments, utiliser_table_document>,
            Secrets::none, uses({restore_table})},
    Command{"fermer_table", on_worker, without_arguments<fermer_table>, Secrets::none,
            uses({restore_table})},
    Command{"restaurer_texte", on_worker,
            with_arguments<read_restaurer_texte_arguments, restaurer_texte>, Secrets::none,
            uses({restore_table})},
    Command{"lister_lot", at_once, with_arguments<read_lister_lot_arguments, lister_lot_command>},
    Command{"arreter_lot", at_once, without_arguments<arreter_lot>},
    Command{
        "enregistrer_rapport_lot", at_once,
        with_arguments<read_enregistrer_rapport_lot_arguments, enregistrer_rapport_lot_command>},
    Command{"accepter_cgu", on_worker,
            with_arguments<read_accepter_cgu_arguments, accepter_cgu_command>, Secrets::none,
            uses({user_state})},
    Command{"etat_utilisateur", on_worker, without_arguments<etat_utilisateur_command>,
            Secrets::none, uses({user_state})},
    Command{"ouvrir_lien", at_once,
            with_arguments<read_ouvrir_lien_arguments, ouvrir_lien_command>},
    // An opening adds its document, made active, at its end; no later call can name it
    // before its id is answered, and the page waits for that answer. The calls after it go
    // on with the documents already open, whose pages are shown while another is read.
    Command{"ouvrir_document", on_worker,
            with_arguments<read_ouvrir_document_arguments, ouvrir_document>},
    Command{"ouvrir_exemple", on_worker,
            with_arguments<read_ouvrir_exemple_arguments, ouvrir_exemple>},
    Command{"definir_termes", on_worker,
            with_arguments<read_definir_termes_arguments, definir_termes>},
    Command{"selection_manuelle", on_worker,
            with_arguments<read_selection_manuelle_arguments, selection_manuelle>},
    Command{"mots_page", on_worker, with_arguments<read_mots_page_arguments, mots_page>},
    // Reads what the last refused export left in the document, which its call order
    // already waits for: the export changes it while it holds the documents lock.
    Command{"ajouter_non_traites", on_worker, without_arguments<ajouter_non_traites>},
    Command{"cellules_onglet", on_worker,
            with_arguments<read_cellules_onglet_arguments, cellules_onglet>},
    Command{"exporter", on_worker, with_arguments<read_exporter_arguments, exporter>, Secrets::none,
            changes_late({last_export_table})},
    Command{"exporter_tous", on_worker, with_arguments<read_exporter_tous_arguments, exporter_tous>,
            Secrets::wiped_after_run, changes_late({last_export_table, kept_export})},
    Command{"enregistrer_table", on_worker,
            with_arguments<read_enregistrer_table_arguments, enregistrer_table>,
            Secrets::wiped_after_run, uses({last_export_table})},
    Command{"ouvrir_table", on_worker, with_arguments<read_ouvrir_table_arguments, ouvrir_table>,
            Secrets::wiped_after_run, changes_late({restore_table})},
    Command{"restaurer_fichier", on_worker,
            with_arguments<read_restaurer_fichier_arguments, restaurer_fichier>, Secrets::none,
            uses({restore_table})},
    Command{"lancer_lot", on_worker, with_arguments<read_lancer_lot_arguments, lancer_lot>,
            Secrets::none, changes_late({last_export_table})},
    Command{"verifier_mises_a_jour", on_worker, without_arguments<verifier_mises_a_jour_command>,
            Secrets::none, changes_late({user_state})},
};

}  // namespace

std::span<const Command> program_commands() { return commands; }

}  // namespace zephane::app
