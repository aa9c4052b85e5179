#pragma once

// The bodies of the commands about open documents: opening a file or the sample,
// analysing again with new terms, activating and closing, page pictures, the proposed
// output name and sheet rows. Each answers its JSON text or one French error.

#include <string>

#include "command/command_arguments.h"
#include "command/command_context.h"
#include "zephane/result.h"

namespace zephane::app {

Result<std::string> ouvrir_document(const OuvrirDocumentArguments& arguments,
                                    CommandContext& context);
Result<std::string> ouvrir_exemple(const OuvrirExempleArguments& arguments,
                                   CommandContext& context);
Result<std::string> definir_termes(const DefinirTermesArguments& arguments,
                                   CommandContext& context);
Result<std::string> activer_document(const DocumentIdArguments& arguments, CommandContext& context);
Result<std::string> fermer_document(const DocumentIdArguments& arguments, CommandContext& context);
Result<std::string> rendu_page(const RenduPageArguments& arguments, CommandContext& context);
Result<std::string> nom_par_defaut(const NomParDefautArguments& arguments, CommandContext& context);
Result<std::string> cellules_onglet(const CellulesOngletArguments& arguments,
                                    CommandContext& context);

}  // namespace zephane::app
