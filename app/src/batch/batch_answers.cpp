/*
 * Turns a batch's results into the JSON the page receives: one progress message per file, then one
 * summary. Both build a file's entry through the same item_value, so a file has the same members
 * in either place.
 */
#include "batch/batch_answers.h"

#include "command/export_answers.h"
#include "common/json_text.h"

namespace zephane::app {

namespace {

// OrderedJson keeps members in insertion order, so reordering these assignments changes the text
// sent. An item without an output still gets its "output" member.
OrderedJson item_value(const BatchItem& item) {
  OrderedJson value = OrderedJson::object();
  value["source"] = item.source;
  value["name"] = item.name;
  value["output"] = text_or_null(item.output);
  value["status"] = batch_status_name(item.status);
  value["message"] = item.message;
  value["detections"] = item.detections;
  value["treated"] = item.treated;
  value["warnings"] = item.warnings;
  return value;
}

}  // namespace

std::string batch_summary_json(const BatchSummary& summary) {
  OrderedJson items = OrderedJson::array();
  for (const BatchItem& item : summary.items) items.push_back(item_value(item));
  OrderedJson value = OrderedJson::object();
  value["items"] = std::move(items);
  value["table"] = correspondences_value(summary.table);
  return json_text(value);
}

std::string batch_progress_json(std::size_t index, std::size_t total, const BatchItem& item) {
  OrderedJson value = OrderedJson::object();
  value["index"] = index;
  value["total"] = total;
  value["item"] = item_value(item);
  return json_text(value);
}

}  // namespace zephane::app
