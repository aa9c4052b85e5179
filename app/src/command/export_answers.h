#pragma once

// What the exports answer: the result of exporting the active document, and one item per
// document of an export of several documents.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_text.h"
#include "common/library_types.h"
#include "zephane/document/redaction.h"
#include "zephane/export/verification.h"

namespace zephane::app {

// The answer of a written single export.
struct ExportResult {
  std::string path{};  // the destination as the call gave it
  document::ExportReport report{};
  exporting::Verification verification{};
  std::vector<Correspondence> table{};  // empty in masquer mode
  bool force = false;                   // written although the verification found values
};

// One document of an export of several documents.
struct ExportItem {
  std::uint32_t id = 0;
  std::string name{};                 // the document's file name
  std::optional<std::string> path{};  // the output written
  bool ok = false;                    // the output was written
  std::string message{};
  std::optional<std::string> table{};  // the document's own table file written
  bool bloque = false;                 // refused by the verification and not written
  bool force = false;                  // written although the verification found values
};

// The `table` member of the export answers and of a batch's summary: pseudonym, category
// and values of each entry.
OrderedJson correspondences_value(const std::vector<Correspondence>& entries);

// Compact JSON, members in the order above; texts that are not UTF-8 get U+FFFD.
std::string export_result_json(const ExportResult& result);
std::string export_items_json(const std::vector<ExportItem>& items);

}  // namespace zephane::app
