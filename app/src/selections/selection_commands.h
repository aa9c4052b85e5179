#pragma once

// The bodies of the commands that mark by hand what the analysis missed, or take a mark
// back, and of the page words that guide a drag. Each answers its JSON text or one French
// error.

#include <string>

#include "command/command_arguments.h"
#include "command/command_context.h"
#include "zephane/result.h"

namespace zephane::app {

Result<std::string> selection_texte(const SelectionTexteArguments& arguments,
                                    CommandContext& context);
Result<std::string> selection_cellules(const SelectionCellulesArguments& arguments,
                                       CommandContext& context);
Result<std::string> selection_manuelle(const SelectionManuelleArguments& arguments,
                                       CommandContext& context);
Result<std::string> retirer_selection(const RetirerSelectionArguments& arguments,
                                      CommandContext& context);
Result<std::string> mots_page(const MotsPageArguments& arguments, CommandContext& context);
Result<std::string> ajouter_non_traites(CommandContext& context);

}  // namespace zephane::app
