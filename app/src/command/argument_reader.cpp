/*
 * Builds the error sentence for a bad call argument; the reader's private method adds its own
 * command name and delegates, keeping the wording in one place.
 */
#include "command/argument_reader.h"

namespace zephane::app {

// `cause` comes without a final period, which is added here.
std::string argument_error(std::string_view command, std::string_view key, std::string_view cause) {
  return "Argument « " + std::string(key) + " » de la commande « " + std::string(command) +
         " » : " + std::string(cause) + ".";
}

std::string ArgumentReader::error(std::string_view key, const std::string& cause) const {
  return argument_error(command_, key, cause);
}

}  // namespace zephane::app
