#include "documents/document_commands.h"

#include <utility>

#include "documents/opening.h"
#include "documents/output_name_proposal.h"
#include "documents/page_rendering.h"
#include "documents/sheet_rows.h"
#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "state/reanalysis.h"
#include "zephane/document/analysis_json.h"
#include "zephane/text/json_literals.h"

namespace zephane::app {

Result<std::string> ouvrir_document(const OuvrirDocumentArguments& arguments,
                                    CommandContext& context) {
  return open_document(context.state.documents, context.state.engine, arguments.path, false,
                       arguments.termes, context.turn, context.first_screen);
}

Result<std::string> ouvrir_exemple(const OuvrirExempleArguments& arguments,
                                   CommandContext& context) {
  auto sample = sample_document_path(context.folders.resources);
  if (!sample) return fail(std::move(sample.error()));
  return open_document(context.state.documents, context.state.engine, *sample, true,
                       arguments.termes, context.turn, context.first_screen);
}

Result<std::string> definir_termes(const DefinirTermesArguments& arguments,
                                   CommandContext& context) {
  auto analysis = reanalyse_active_document(context.state.documents, context.state.engine,
                                            arguments.terms, context.turn);
  if (!analysis) return fail(std::move(analysis.error()));
  return document::analysis_json(*analysis);
}

Result<std::string> activer_document(const DocumentIdArguments& arguments,
                                     CommandContext& context) {
  return with_slot(context.state.documents, [&](DocumentSet& documents) -> Result<std::string> {
    auto activated = activate_document(documents, arguments.id);
    if (!activated) return fail(std::move(activated.error()));
    return "null";
  });
}

Result<std::string> fermer_document(const DocumentIdArguments& arguments, CommandContext& context) {
  return with_slot(context.state.documents, [&](DocumentSet& documents) -> Result<std::string> {
    close_document(documents, arguments.id);
    return "null";
  });
}

Result<std::string> rendu_page(const RenduPageArguments& arguments, CommandContext& context) {
  return render_page(context.state.documents, context.state.engine, arguments.doc, arguments.page,
                     arguments.largeur);
}

Result<std::string> nom_par_defaut(const NomParDefautArguments& arguments,
                                   CommandContext& context) {
  return with_slot(context.state.documents, [&](DocumentSet& documents) -> Result<std::string> {
    auto proposal = propose_output_name(documents, arguments.mode, context.folders);
    if (!proposal) return fail(std::move(proposal.error()));
    std::string answer;
    text::append_json_string(answer, *proposal);
    return answer;
  });
}

Result<std::string> cellules_onglet(const CellulesOngletArguments& arguments,
                                    CommandContext& context) {
  return with_slot(context.state.documents, [&](DocumentSet& documents) {
    context.turn.pass();
    return sheet_rows(documents, arguments.onglet, arguments.debut, arguments.fin);
  });
}

}  // namespace zephane::app
