/*
 * Exports the chosen documents one after another under the documents lock: each output is produced
 * in memory, judged by its verification, written, and then its correspondences go to a table. The
 * table options are settled once before the loop, while the numbering and the common entries
 * travel from document to document in one run state. A document's failure is told in its item and
 * the loop goes on, but an id that is no longer open ends the run. The application's state is
 * replaced after the loop.
 */
#include "exports/several_exports.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "command/opened_document.h"
#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "zephane/export/make_output.h"
#include "zephane/export/output_file.h"
#include "zephane/export/output_name.h"
#include "zephane/table/table_csv.h"
#include "zephane/table/table_file.h"
#include "zephane/text/french_number.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view missing_folder_message = "Le dossier de destination n'existe pas.";
constexpr std::string_view missing_password_message =
    "Mot de passe des tables manquant (au moins 8 caractères).";
constexpr std::string_view blocked_prefix =
    "Non écrit : la vérification a trouvé des données encore présentes. ";
constexpr std::string_view forced_prefix = "Exporté malgré l'alerte de la vérification. ";
constexpr std::string_view write_failure_prefix = "Écriture impossible : ";
constexpr std::size_t least_password_chars = 8;

// What the options ask of the tables, worked out once for the run.
struct TablePlan {
  bool separate = false;  // one table file beside each output
  bool common = false;    // the correspondences of every output in one table
  bool csv = false;
  // Points into the arguments of the call, so the plan must not outlive them; null when no
  // password was given.
  const SecretText* password = nullptr;

  std::string_view extension() const { return csv ? "csv" : "zptable"; }
};

TablePlan table_plan(const ExporterTousArguments& arguments) {
  const bool pseudonymiser = arguments.mode == ExportMode::pseudonymiser;
  TablePlan plan;
  // In pseudonymiser mode exactly one of `separate` and `common` is true, the common table being
  // chosen when no table options are given. In the other mode both stay false and no table is
  // made.
  plan.separate = pseudonymiser && arguments.tables && arguments.tables->separees;
  plan.common = pseudonymiser && !plan.separate;
  // A format other than "csv" leads to the encrypted table.
  plan.csv = arguments.tables && arguments.tables->format == "csv";
  if (arguments.tables && arguments.tables->mot_de_passe) {
    plan.password = &*arguments.tables->mot_de_passe;
  }
  return plan;
}

bool has_table_password(const TablePlan& plan) {
  return plan.password != nullptr &&
         text::count_chars(plan.password->view()) >= least_password_chars;
}

// The numbering and the common entries, carried from one document to the next.
struct RunState {
  exporting::PseudonymState pseudonyms;
  std::vector<Correspondence> common_entries;
  std::set<fs::path> table_files;  // chosen by this run, written or not
};

// The output's path without its extension, then "-table." and the table's extension.
fs::path table_file_of(const fs::path& output, std::string_view extension) {
  // Outputs that differ only in extension share a table path: "x.pdf" and "x.docx" both give
  // "x-table.csv". This is why write_new_output looks at the table's name before it settles on the
  // output's.
  fs::path stem = output;
  stem.replace_extension();
  return stem.native() + "-table." + std::string(extension);
}

std::string joined_problems(const exporting::Verification& verification) {
  std::string joined;
  for (const std::string& problem : verification.problems) {
    if (!joined.empty()) joined += ' ';
    joined += problem;
  }
  return joined;
}

std::string without_write_prefix(std::string message) {
  // The caller's text already says that the table was not saved, so the writer's own opening words
  // would say it twice.
  if (message.starts_with(write_failure_prefix)) message.erase(0, write_failure_prefix.size());
  return message;
}

Result<KeptExport> kept_export(AppState& state) {
  return with_slot(state.kept_export, [](std::optional<KeptExport>& held) -> Result<KeptExport> {
    // With nothing kept, a forced run starts like a fresh one. What is returned is a copy, so the
    // slot keeps its content if the run stops early.
    if (!held) return KeptExport{};
    return *held;
  });
}

Result<exporting::ExportOutcome> produce(pdf::EngineSlot& engine, const LoadedDocument& document,
                                         const exporting::DetectionIds& ids, ExportMode mode,
                                         exporting::PseudonymState& pseudonyms) {
  const document::Analysis analysis = document_analysis(document);
  // Held until this function returns, so the engine is free again while the output and its table
  // are written.
  auto held = pdf::acquire_engine(engine);
  if (!held) return fail(std::move(held.error()));
  return exporting::make_output(**held, document.input, analysis.detections,
                                analysis_terms(document), ids, mode, pseudonyms);
}

// Writes the output under the first free name of the folder. With separate tables, a name
// whose table file is already there, or was taken by this run, is passed over too, so
// that no table replaces the table of another output.
Result<fs::path> write_new_output(const fs::path& folder, const LoadedDocument& document,
                                  ExportMode mode, std::string_view bytes, const TablePlan& plan,
                                  RunState& run) {
  const auto table_taken = [&](const fs::path& candidate) {
    if (!plan.separate) return false;
    const fs::path table = table_file_of(candidate, plan.extension());
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    return run.table_files.contains(table) || fs::exists(fs::symlink_status(table, error));
  };
  auto written = exporting::write_under_free_output_name(
      folder, document.path, mode, document.input.out_ext, bytes, table_taken);
  if (!written) return fail(std::move(written.error()));
  // Recorded before the table is written: if that writing fails, the name stays reserved and a
  // later document of the run cannot put its table beside this output.
  if (plan.separate) run.table_files.insert(table_file_of(*written, plan.extension()));
  return std::move(*written);
}

Result<std::string> table_file_bytes(const TablePlan& plan, const fs::path& output,
                                     const std::vector<Correspondence>& entries) {
  // The CSV form is plain text and does not use the password.
  if (plan.csv) return table::table_to_csv(entries);
  const Table table =
      table::new_table(text::decode_utf8_lossy(output.filename().native()), entries);
  // The password is not null here: only separate tables come this way, and export_documents
  // refuses a run that wants them encrypted without a long enough password.
  auto file = table::encrypt_table(table, plan.password->view());
  if (!file) return fail(std::move(file.error()));
  return std::string(file->begin(), file->end());
}

// Writes the document's own table beside its output, and says how it went.
void write_document_table(const TablePlan& plan, const fs::path& output,
                          const std::vector<Correspondence>& entries, ExportItem& item) {
  const fs::path path = table_file_of(output, plan.extension());
  auto bytes = table_file_bytes(plan, output, entries);
  // The output is already on disk by now, so a failed table only adds to the message: item.ok
  // stays true and item.table is not filled.
  if (!bytes) {
    item.message += " Table NON enregistrée : " + bytes.error();
    return;
  }
  auto written = exporting::write_output_file(path, *bytes);
  if (!written) {
    item.message += " Table NON enregistrée : " + without_write_prefix(written.error());
    return;
  }
  item.table = path_text(path);
  item.message += " Table : " + text::french_number(entries.size()) + " correspondance(s).";
}

ExportItem export_one(AppState& state, const LoadedDocument& document, const TabChoice& choice,
                      const ExporterTousArguments& arguments, const TablePlan& plan,
                      RunState& run) {
  ExportItem item{.id = document.id, .name = path_text(document.path.filename())};
  const exporting::DetectionIds ids(choice.ids.begin(), choice.ids.end());
  // A separate table has to be complete by itself, so the numbering starts again for each
  // document; otherwise it continues from the one before.
  if (plan.separate) run.pseudonyms = {};
  // Copied after the reset and before the numbering: a document that is not written gives back the
  // numbers it used, and the next one starts from the same state as it did.
  exporting::PseudonymState rollback = run.pseudonyms;
  const auto refused = [&](std::string message) {
    run.pseudonyms = std::move(rollback);
    item.message = std::move(message);
    // Empties `item`, so each call of this lambda must be returned at once.
    return std::move(item);
  };

  auto outcome = produce(state.engine, document, ids, arguments.mode, run.pseudonyms);
  if (!outcome) return refused(std::move(outcome.error()));
  const exporting::Verification& verification = outcome->verification;
  if (!verification.ok && !arguments.forcer) {
    // Set only for a refusal by the verification, which tells it apart from a failure to produce
    // or write the output.
    item.bloque = true;
    return refused(std::string(blocked_prefix) + joined_problems(verification));
  }
  auto output =
      write_new_output(arguments.dossier, document, arguments.mode, outcome->bytes, plan, run);
  if (!output) return refused(std::move(output.error()));

  item.ok = true;
  item.path = path_text(*output);
  // Tells whether an alert was overridden, not whether forcing was asked: in a forced run, a
  // document that passes its verification keeps false here.
  item.force = !verification.ok;
  item.message = item.force ? std::string(forced_prefix) + joined_problems(verification)
                            : text::french_number(ids.size()) + " donnée(s) traitée(s), vérifié.";
  const std::vector<Correspondence>& entries = outcome->plan.correspondences;
  if (plan.separate) {
    write_document_table(plan, *output, entries, item);
  } else if (plan.common) {
    // Refused documents have returned before this point, so the common table holds entries of
    // written outputs only, along with those a forced repeat started from.
    table::merge_correspondences(run.common_entries, entries);
  }
  return item;
}

// Leaves the common table as the last export's table, and what a forced repeat continues
// from.
Result<void> keep_run(AppState& state, RunState run, std::size_t written) {
  std::optional<Table> common;
  // Without entries, as after a run with separate tables, `common` stays empty and the table of an
  // earlier export is cleared below.
  if (!run.common_entries.empty()) {
    // The entries are copied into the table because the originals are moved into kept_export
    // further down.
    common = table::new_table("Export de " + std::to_string(written) + " document(s)",
                              run.common_entries);
  }
  auto table = with_slot(state.last_export_table, [&](std::optional<Table>& held) -> Result<void> {
    held = std::move(common);
    return {};
  });
  if (!table) return table;
  return with_slot(state.kept_export, [&](std::optional<KeptExport>& held) -> Result<void> {
    held = KeptExport{std::move(run.pseudonyms), std::move(run.common_entries)};
    return {};
  });
}

Result<std::vector<ExportItem>> export_open_documents(AppState& state, DocumentSet& documents,
                                                      const ExporterTousArguments& arguments,
                                                      const TablePlan& plan) {
  RunState run;
  // A forced repeat takes up the numbering and entries of the last completed run, so the documents
  // written then and those written now fit in one common table. Separate tables share nothing and
  // start blank.
  if (arguments.forcer && !plan.separate) {
    auto kept = kept_export(state);
    if (!kept) return fail(std::move(kept.error()));
    run.pseudonyms = std::move(kept->pseudonyms);
    run.common_entries = std::move(kept->entries);
  }
  std::vector<ExportItem> items;
  for (const TabChoice& choice : arguments.choix) {
    auto document = find_document(documents, choice.id);
    // Returning here skips keep_run, so the table and the numbering of the previous run stay in
    // place.
    if (!document) return fail(std::move(document.error()));
    items.push_back(export_one(state, **document, choice, arguments, plan, run));
  }
  const auto written = static_cast<std::size_t>(
      std::ranges::count_if(items, [](const ExportItem& item) { return item.ok; }));
  auto kept = keep_run(state, std::move(run), written);
  if (!kept) return fail(std::move(kept.error()));
  return items;
}

}  // namespace

Result<std::vector<ExportItem>> export_documents(AppState& state,
                                                 const ExporterTousArguments& arguments,
                                                 CallTurn& turn) {
  std::error_code error;
  if (!fs::is_directory(arguments.dossier, error)) return fail(std::string(missing_folder_message));
  const TablePlan plan = table_plan(arguments);
  // Checked before the documents lock is taken and before anything is written, so a missing
  // password leaves no output without its table.
  if (plan.separate && !plan.csv && !has_table_password(plan)) {
    return fail(std::string(missing_password_message));
  }
  return with_slot(state.documents, [&](DocumentSet& documents) {
    turn.pass();
    return export_open_documents(state, documents, arguments, plan);
  });
}

}  // namespace zephane::app
