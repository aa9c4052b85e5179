#include "command/argument_reader.h"

namespace zephane::app {

std::string ArgumentReader::error(std::string_view key, const std::string& cause) const {
  return "Argument « " + std::string(key) + " » de la commande « " + std::string(command_) +
         " » : " + cause + ".";
}

}  // namespace zephane::app
