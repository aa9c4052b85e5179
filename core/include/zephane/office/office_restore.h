#pragma once

// Putting the real values of a correspondence table back into a pseudonymised Word,
// Excel or PowerPoint package or text file.

#include <string_view>
#include <vector>

#include "zephane/document/document_kind.h"
#include "zephane/result.h"
#include "zephane/table/restore.h"
#include "zephane/table/table.h"

namespace zephane::office {

// The file with every label of `entries` replaced by its value, as restore_text finds
// them. A text file is restored as one text and keeps its line endings, its byte-order
// mark, and becomes UTF-8 with a mark when it was not UTF-8. A package is restored over
// each paragraph's whole text, the values carried back into the runs where their labels
// begin, so a label split over runs leaves no bracket behind and tabs and breaks stay in
// place. In a workbook, a cell that held one label becomes a number cell when its value
// reads back exactly as written (at most 15 significant digits, no leading zero, or a
// day/month/year date in a date style), and sheets named after labels get their names
// back when those are valid and unique sheet names. Labels the export wrote into formula
// string constants, filter criteria and cached chart and pivot values come back too.
// Only the parts that change are written anew. Errors: the reader's message, a part whose
// XML stops short (cut_part_message: what follows would be lost), the archive writer's
// ("Archive : …"), or restore_text's. Pure; thread-safe.
Result<table::RestoredFile> restore_office_file(std::string_view bytes, document::DocumentKind kind,
                                                const std::vector<table::Correspondence>& entries);

}  // namespace zephane::office
