#pragma once

// enregistrer_rapport_lot: a batch's summary written as a CSV file a spreadsheet opens
// directly.

#include <string>

#include "command/command_arguments.h"
#include "command/command_records.h"
#include "zephane/result.h"

namespace zephane::app {

// The report's bytes: byte-order mark, header, then one line per item, ";" between fields
// and CR LF after each line. A text a spreadsheet would run as a formula gets a leading "'".
std::string batch_report(const BatchSummary& summary);

// Writes the report to the destination whole, replacing any earlier file only once the
// new one is complete. Error: "Écriture impossible : " and the system's cause.
Result<std::string> enregistrer_rapport_lot(const EnregistrerRapportLotArguments& arguments);

}  // namespace zephane::app
