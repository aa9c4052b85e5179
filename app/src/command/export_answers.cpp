#include "command/export_answers.h"

#include <nlohmann/json.hpp>

#include "common/json_text.h"

namespace zephane::app {

namespace {

OrderedJson report_value(const document::ExportReport& report) {
  OrderedJson value = OrderedJson::object();
  value["zones"] = report.zones;
  value["text_objects_rewritten"] = report.text_objects_rewritten;
  value["images_modified"] = report.images_modified;
  value["annotations_removed"] = report.annotations_removed;
  value["warnings"] = report.warnings;
  return value;
}

OrderedJson verification_value(const exporting::Verification& verification) {
  OrderedJson value = OrderedJson::object();
  value["ok"] = verification.ok;
  value["checked_values"] = verification.checked_values;
  value["problems"] = verification.problems;
  return value;
}

}  // namespace

OrderedJson correspondences_value(const std::vector<Correspondence>& entries) {
  OrderedJson list = OrderedJson::array();
  for (const Correspondence& entry : entries) {
    OrderedJson value = OrderedJson::object();
    value["pseudonym"] = entry.pseudonym;
    value["category"] = entry.category;
    value["values"] = entry.values;
    list.push_back(std::move(value));
  }
  return list;
}

std::string export_result_json(const ExportResult& result) {
  OrderedJson value = OrderedJson::object();
  value["path"] = result.path;
  value["report"] = report_value(result.report);
  value["verification"] = verification_value(result.verification);
  value["table"] = correspondences_value(result.table);
  value["force"] = result.force;
  return json_text(value);
}

std::string export_items_json(const std::vector<ExportItem>& items) {
  OrderedJson list = OrderedJson::array();
  for (const ExportItem& item : items) {
    OrderedJson value = OrderedJson::object();
    value["id"] = item.id;
    value["name"] = item.name;
    value["path"] = text_or_null(item.path);
    value["ok"] = item.ok;
    value["message"] = item.message;
    value["table"] = text_or_null(item.table);
    value["bloque"] = item.bloque;
    value["force"] = item.force;
    list.push_back(std::move(value));
  }
  return json_text(list);
}

}  // namespace zephane::app
