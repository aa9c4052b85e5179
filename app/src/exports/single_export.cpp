/*
 * Exports the active document to the path of the call, holding the documents lock from the lookup
 * to the end. The destination is compared with the source first, the output is then produced in
 * memory, and its verification decides whether it may be written. Only after the writing are the
 * correspondences put in the answer and kept in the state as the last export's table, so a refused
 * or failed export leaves the earlier table there.
 */
#include "exports/single_export.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "state/source_file.h"
#include "zephane/export/make_output.h"
#include "zephane/export/output_file.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

namespace {

// A file name that can stand for the table: neither empty nor "." nor "..".
std::optional<std::string> file_name_of(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  // A path ending in a separator, such as "/sortie/", has an empty file name.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return text::decode_utf8_lossy(name.native());
}

// The output's file name, else the source's, else nothing.
std::string table_document_name(const std::filesystem::path& destination,
                                const LoadedDocument& document) {
  if (auto name = file_name_of(destination)) return std::move(*name);
  return file_name_of(document.path).value_or("");
}

Result<exporting::ExportOutcome> produce(pdf::EngineSlot& engine, const LoadedDocument& document,
                                         const ExporterArguments& arguments) {
  const exporting::DetectionIds ids(arguments.ids.begin(), arguments.ids.end());
  const document::Analysis analysis = document_analysis(document);
  auto held = pdf::acquire_engine(engine);
  if (!held) return fail(std::move(held.error()));
  // A new state for each call: the numbering starts afresh and nothing carries over from an
  // earlier export.
  exporting::PseudonymState pseudonyms;
  return exporting::make_output(**held, document.input, analysis.detections,
                                analysis_terms(document), ids, arguments.mode, pseudonyms);
}

Result<ExportResult> export_in(AppState& state, LoadedDocument& document,
                               const ExporterArguments& arguments) {
  const std::filesystem::path destination(arguments.destination);
  // Comes before the engine is used, and `forcer` does not lift it: forcing overrides the
  // verification only.
  if (replaces_source_document(document, destination)) {
    return fail(std::string(keeps_source_document_message));
  }
  auto outcome = produce(state.engine, document, arguments);
  if (!outcome) return fail(std::move(outcome.error()));
  const bool forced = !outcome->verification.ok;
  // Stored before the refusal below, so the document keeps what was left untreated even when no
  // file is written.
  document.untreated = outcome->verification.untreated;
  if (forced && !arguments.forcer) {
    return fail(exporting::verification_refusal_message(outcome->verification));
  }
  auto written = exporting::write_output_file(destination, outcome->bytes);
  if (!written) return fail(std::move(written.error()));

  // The report and the verification are moved out of `outcome` here, which is why `forced` was
  // worked out earlier; the plan is still whole for the table.
  ExportResult result{.path = arguments.destination,
                      .report = std::move(outcome->report),
                      .verification = std::move(outcome->verification),
                      .table = {},
                      .force = forced};
  if (arguments.mode == ExportMode::pseudonymiser) {
    result.table = std::move(outcome->plan.correspondences);
  }
  // Stays empty in the other mode or when nothing was replaced, and storing it then clears the
  // table of an earlier export, which does not belong to this output.
  std::optional<Table> table;
  if (!result.table.empty()) {
    table = table::new_table(table_document_name(destination, document), result.table);
  }
  auto kept = with_slot(state.last_export_table, [&](std::optional<Table>& held) -> Result<void> {
    held = std::move(table);
    return {};
  });
  // The output is already written at this point, so this error concerns the kept table alone.
  if (!kept) return fail(std::move(kept.error()));
  return result;
}

}  // namespace

Result<ExportResult> export_active_document(AppState& state, const ExporterArguments& arguments,
                                            CallTurn& turn) {
  return with_slot(state.documents, [&](DocumentSet& documents) -> Result<ExportResult> {
    turn.pass();
    auto active = find_active_document(documents);
    if (!active) return fail(std::move(active.error()));
    return export_in(state, **active, arguments);
  });
}

}  // namespace zephane::app
