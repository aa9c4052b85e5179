#include "command/export_answers.h"

#include <nlohmann/json.hpp>

#include "common/json_text.h"
#include "zephane/text/json_literals.h"

namespace zephane::app {

namespace {

// The answer of a single export is written here directly, not through the JSON library:
// a pseudonymised document's table lists thousands of entries, and the call waits for it.

void append_texts(std::string& json, const std::vector<std::string>& texts) {
  json += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) json += ',';
    text::append_json_string(json, texts[i]);
  }
  json += ']';
}

// `opening` (what comes before the number, its member's name included), then `number`.
void append_number(std::string& json, std::string_view opening, std::uint64_t number) {
  json += opening;
  json += std::to_string(number);
}

void append_report(std::string& json, const document::ExportReport& report) {
  append_number(json, R"({"zones":)", report.zones);
  append_number(json, R"(,"text_objects_rewritten":)", report.text_objects_rewritten);
  append_number(json, R"(,"images_modified":)", report.images_modified);
  append_number(json, R"(,"annotations_removed":)", report.annotations_removed);
  json += R"(,"warnings":)";
  append_texts(json, report.warnings);
  json += '}';
}

void append_verification(std::string& json, const exporting::Verification& verification) {
  json += verification.ok ? R"({"ok":true)" : R"({"ok":false)";
  append_number(json, R"(,"checked_values":)", verification.checked_values);
  json += R"(,"problems":)";
  append_texts(json, verification.problems);
  json += '}';
}

void append_correspondences(std::string& json, const std::vector<Correspondence>& entries) {
  json += '[';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    json += i > 0 ? R"(,{"pseudonym":)" : R"({"pseudonym":)";
    text::append_json_string(json, entries[i].pseudonym);
    json += R"(,"category":)";
    text::append_json_string(json, entries[i].category);
    json += R"(,"values":)";
    append_texts(json, entries[i].values);
    json += '}';
  }
  json += ']';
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
  std::string json = R"({"path":)";
  text::append_json_string(json, result.path);
  json += R"(,"report":)";
  append_report(json, result.report);
  json += R"(,"verification":)";
  append_verification(json, result.verification);
  json += R"(,"table":)";
  append_correspondences(json, result.table);
  json += result.force ? R"(,"force":true})" : R"(,"force":false})";
  return json;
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
