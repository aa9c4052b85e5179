#include "tables/table_answers.h"

#include "common/json_text.h"

namespace zephane::app {

std::string table_info_json(const Table& table) {
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  info["document"] = table.document;
  info["created"] = table.created;
  info["entries"] = table.entries.size();
  return json_text(info);
}

nlohmann::ordered_json restore_report_value(const table::RestoreReport& report) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["replaced"] = report.replaced;
  value["unknown"] = report.unknown;
  value["undrawn"] = report.undrawn;
  return value;
}

}  // namespace zephane::app
