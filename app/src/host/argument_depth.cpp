#include "host/argument_depth.h"

#include <utility>
#include <vector>

#include "command/argument_reader.h"

namespace zephane::app {

bool nested_deeper_than(const Json& value, std::size_t limit) {
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [current, depth] = pending.back();
    pending.pop_back();
    if (!current->is_structured()) continue;
    if (depth + 1 > limit) return true;
    for (const Json& element : *current) pending.emplace_back(&element, depth + 1);
  }
  return false;
}

std::optional<std::string> too_deep_arguments_error(std::string_view command,
                                                    const Json& arguments) {
  if (!nested_deeper_than(arguments, max_argument_depth)) return std::nullopt;
  const std::string cause =
      "la valeur est imbriquée sur plus de " + std::to_string(max_argument_depth) + " niveaux";
  if (arguments.is_object()) {
    for (const auto& [key, member] : arguments.items()) {
      if (nested_deeper_than(member, max_argument_depth - 1)) {
        return argument_error(command, key, cause);
      }
    }
  }
  return "Arguments de la commande « " + std::string(command) + " » : " + cause + ".";
}

}  // namespace zephane::app
