/*
 * Builds JSON answers with ordered_json, which keeps members in the order they are inserted, so
 * the order of the assignments is the order of the text. The table's summary comes back as
 * finished text, while the report stays a value that a command can nest in a larger answer.
 */
#include "tables/table_answers.h"

#include "common/json_text.h"

namespace zephane::app {

std::string table_info_json(const Table& table) {
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  info["document"] = table.document;
  info["created"] = table.created;
  // Only the number of correspondences goes out, not the labels and values.
  info["entries"] = table.entries.size();
  return json_text(info);
}

namespace {

// {"page", "line", "sheet", "cell", "part"}, each null where the place has none.
nlohmann::ordered_json place_value(const table::RestorePlace& place) {
  const auto number_or_null = [](auto number) {
    return number == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(number);
  };
  const auto text_or_null = [](const std::string& text) {
    return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
  };
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["page"] = number_or_null(place.page);
  value["line"] = number_or_null(place.line);
  value["sheet"] = text_or_null(place.sheet);
  value["cell"] = text_or_null(place.cell);
  value["part"] = text_or_null(place.part);
  return value;
}

}  // namespace

nlohmann::ordered_json restore_report_value(const table::RestoreReport& report) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["replaced"] = report.replaced;
  value["unknown"] = report.unknown;
  value["undrawn"] = report.undrawn;
  nlohmann::ordered_json merged = nlohmann::ordered_json::array();
  for (const table::MergedLabel& label : report.merged) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["label"] = label.label;
    entry["value"] = label.value;
    entry["values"] = label.values;
    // Set before the loop, so that a label without places answers [] instead of lacking the
    // member.
    entry["places"] = nlohmann::ordered_json::array();
    for (const table::RestorePlace& place : label.places)
      entry["places"].push_back(place_value(place));
    merged.push_back(std::move(entry));
  }
  value["merged"] = std::move(merged);
  return value;
}

}  // namespace zephane::app
