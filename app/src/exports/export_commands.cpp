/*
 * Turns the two exports into command answers: arguments, state and turn go to the export functions
 * as they are, and the typed result comes back as JSON, or the error with its text unchanged.
 */
#include "exports/export_commands.h"

#include <utility>

#include "exports/several_exports.h"
#include "exports/single_export.h"

namespace zephane::app {

Result<std::string> exporter(const ExporterArguments& arguments, CommandContext& context) {
  auto result = export_active_document(context.state, arguments, context.turn);
  if (!result) return fail(std::move(result.error()));
  return export_result_json(*result);
}

Result<std::string> exporter_tous(const ExporterTousArguments& arguments, CommandContext& context) {
  auto items = export_documents(context.state, arguments, context.turn);
  if (!items) return fail(std::move(items.error()));
  return export_items_json(*items);
}

}  // namespace zephane::app
