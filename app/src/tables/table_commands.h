#pragma once

// The bodies of the commands about correspondence tables: saving the last export's table,
// loading, finding and closing the restore table, and restoring a pasted text or a file
// with it. Each answers its JSON text or one French error.

#include <string>

#include "command/command_arguments.h"
#include "command/command_context.h"
#include "zephane/result.h"

namespace zephane::app {

Result<std::string> chercher_table(const ChercherTableArguments& arguments,
                                   CommandContext& context);
Result<std::string> utiliser_table_document(const UtiliserTableDocumentArguments& arguments,
                                            CommandContext& context);
Result<std::string> fermer_table(CommandContext& context);
Result<std::string> restaurer_texte(const RestaurerTexteArguments& arguments,
                                    CommandContext& context);
Result<std::string> enregistrer_table(const EnregistrerTableArguments& arguments,
                                      CommandContext& context);
Result<std::string> ouvrir_table(const OuvrirTableArguments& arguments, CommandContext& context);
Result<std::string> restaurer_fichier(const RestaurerFichierArguments& arguments,
                                      CommandContext& context);

}  // namespace zephane::app
