#include "selections/selection_commands.h"

#include <utility>

#include "selections/cell_selection.h"
#include "selections/drawn_frame.h"
#include "selections/manual_selections.h"
#include "selections/page_words.h"
#include "selections/text_selection.h"
#include "selections/untreated_values.h"
#include "state/guarded_slot.h"
#include "state/open_documents.h"
#include "zephane/document/analysis_json.h"

namespace zephane::app {

namespace {

// The answer is written once the documents lock is released.
Result<std::string> pair_answer(const Result<SelectionPair>& pair) {
  if (!pair) return fail(pair.error());
  return selection_pair_json(*pair);
}

std::optional<pdf::PagePoint> page_point(const std::optional<Point>& point) {
  if (!point) return std::nullopt;
  return pdf::PagePoint{point->x, point->y};
}

}  // namespace

Result<std::string> selection_texte(const SelectionTexteArguments& arguments,
                                    CommandContext& context) {
  return pair_answer(with_slot(context.state.documents, [&](DocumentSet& documents) {
    return select_text(documents, arguments.bloc, arguments.debut, arguments.fin);
  }));
}

Result<std::string> selection_cellules(const SelectionCellulesArguments& arguments,
                                       CommandContext& context) {
  return pair_answer(with_slot(context.state.documents, [&](DocumentSet& documents) {
    return select_cells(documents, arguments.onglet, arguments.cellules, arguments.categorie,
                        arguments.regle);
  }));
}

Result<std::string> selection_manuelle(const SelectionManuelleArguments& arguments,
                                       CommandContext& context) {
  const pdf::FrameRequest request{.page = arguments.page,
                                  .frame = {arguments.x, arguments.y, arguments.w, arguments.h},
                                  .depart = page_point(arguments.depart),
                                  .arrivee = page_point(arguments.arrivee)};
  return pair_answer(with_slot(context.state.documents, [&](DocumentSet& documents) {
    context.turn.pass();
    return select_in_frame(documents, context.state.engine, request);
  }));
}

Result<std::string> retirer_selection(const RetirerSelectionArguments& arguments,
                                      CommandContext& context) {
  auto analysis =
      with_slot(context.state.documents, [&](DocumentSet& documents) -> Result<document::Analysis> {
        auto active = find_active_document(documents);
        if (!active) return fail(std::move(active.error()));
        remove_manual_selection(**active, arguments.id);
        return document_analysis(**active);
      });
  if (!analysis) return fail(std::move(analysis.error()));
  return document::analysis_json(*analysis);
}

Result<std::string> ajouter_non_traites(CommandContext& context) {
  return pair_answer(with_slot(context.state.documents, [&](DocumentSet& documents) {
    context.turn.pass();
    return add_untreated_values(documents, context.state.engine);
  }));
}

Result<std::string> mots_page(const MotsPageArguments& arguments, CommandContext& context) {
  auto words = with_slot(context.state.documents, [&](DocumentSet& documents) {
    context.turn.pass();
    return page_words(documents, context.state.engine, arguments.page);
  });
  if (!words) return fail(std::move(words.error()));
  return word_boxes_json(*words);
}

}  // namespace zephane::app
