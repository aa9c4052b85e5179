#pragma once

// The records the page sends inside command arguments, and their readers. Each reader
// takes an object by member name or an array of the members in the order below.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_kinds.h"
#include "common/library_types.h"
#include "zephane/result.h"

namespace zephane::app {

// One document of an export of several documents.
struct TabChoice {
  std::uint32_t id = 0;
  std::vector<std::string> ids;  // the detections to treat
  friend bool operator==(const TabChoice&, const TabChoice&) = default;
};

// The table options of an export of several documents.
struct TablesChoice {
  bool separees = false;                   // one table per document, beside its output
  std::string format;                      // "csv" for plain tables, else encrypted
  std::optional<SecretText> mot_de_passe;  // for encrypted tables
  friend bool operator==(const TablesChoice&, const TablesChoice&) = default;
};

// What a batch answers, and what its report is written from.
struct BatchSummary {
  std::vector<BatchItem> items;
  std::vector<Correspondence> table;
  friend bool operator==(const BatchSummary&, const BatchSummary&) = default;
};

Result<TabChoice> read_tab_choice(const Json* value);
// Absent or null: no options.
Result<std::optional<TablesChoice>> read_optional_tables_choice(const Json* value);
Result<Correspondence> read_correspondence(const Json* value);
Result<BatchItem> read_batch_item(const Json* value);
Result<BatchSummary> read_batch_summary(const Json* value);

// The status as it is written in JSON: "ok", "a_relire", "refuse", "erreur" or "annule".
std::string_view batch_status_name(BatchStatus status);

// "masquer" or "pseudonymiser", as read_enumeration reads them.
Result<ExportMode> read_export_mode(const Json* value);
// One of the 17 category keys, as read_enumeration reads them.
Result<Category> read_category(const Json* value);

}  // namespace zephane::app
