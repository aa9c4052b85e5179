/*
 * Builds French error texts by placing the caller's description, unaltered, in fixed wording; the
 * workbook message adds the password hint whatever the description says.
 */
#include "office/workbook_model.h"

namespace zephane::office {

std::string unreadable_workbook_message(std::string_view description) {
  return "Ce classeur ne peut pas être lu (" + std::string(description) +
         "). S'il est protégé par un mot de passe, retirez la protection puis réessayez.";
}

std::string unreadable_sheet_message(std::string_view sheet_name, std::string_view description) {
  return "Onglet « " + std::string(sheet_name) + " » illisible : " + std::string(description);
}

}  // namespace zephane::office
