#pragma once

// What a batch sends: its summary as the answer of lancer_lot, and the progress event
// after each file.

#include <cstddef>
#include <string>
#include <string_view>

#include "command/command_records.h"

namespace zephane::app {

inline constexpr std::string_view batch_progress_event = "lot-progression";

// Compact JSON, members in the order the report reader reads them back; texts that are
// not UTF-8 get U+FFFD.
std::string batch_summary_json(const BatchSummary& summary);
// `index` is the file's position in the batch, from 0.
std::string batch_progress_json(std::size_t index, std::size_t total, const BatchItem& item);

}  // namespace zephane::app
