#pragma once

// The document library's records that the program's state and command arguments hold,
// named once for the whole program.

#include "zephane/detect/category.h"
#include "zephane/document/redaction.h"
#include "zephane/export/batch_item.h"
#include "zephane/export/pseudonyms.h"
#include "zephane/table/table.h"

namespace zephane::app {

using detect::Category;
using document::ExportMode;
using BatchItem = exporting::Item;
using exporting::BatchStatus;
using exporting::PseudonymState;
using table::Correspondence;
using table::Table;

}  // namespace zephane::app
