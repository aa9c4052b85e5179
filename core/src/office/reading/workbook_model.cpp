/*
 * Measures the text that a workbook value holds, with numbers, booleans and date serials counting
 * as 0 bytes, and sets a caller's description into the French messages for a workbook or sheet
 * that cannot be read.
 */
#include "office/reading/workbook_model.h"

namespace zephane::office {

std::size_t text_bytes(const WorkbookValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return text->size();
  if (const auto* iso = std::get_if<IsoDateText>(&value)) return iso->text.size();
  return 0;
}

std::string unreadable_workbook_message(std::string_view description) {
  return "Ce classeur ne peut pas être lu (" + std::string(description) +
         "). S'il est protégé par un mot de passe, retirez la protection puis réessayez.";
}

std::string unreadable_sheet_message(std::string_view sheet_name, std::string_view description) {
  return "Onglet « " + std::string(sheet_name) + " » illisible : " + std::string(description);
}

}  // namespace zephane::office
