#pragma once

// One file of a folder batch, from opening to its written output, with no decision left
// to the user: the detections treated by default are treated, and an output that fails
// its verification is never written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zephane/detect/terms.h"
#include "zephane/document/redaction.h"
#include "zephane/export/pseudonyms.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"
#include "zephane/table/table.h"

namespace zephane::exporting {

enum class BatchStatus : std::uint8_t { ok = 0, a_relire = 1, refuse = 2, erreur = 3, annule = 4 };

// The batch's record of one file. The batch sets `source` and `name`, and `status` to
// `erreur`, before the file is processed.
struct Item {
  std::string source;
  std::string name;
  std::optional<std::string> output{};  // the written file, on success only
  BatchStatus status = BatchStatus::erreur;
  std::string message{};
  std::uint64_t detections = 0;  // every detection of the analysis
  std::uint64_t treated = 0;     // those treated by default
  std::vector<std::string> warnings{};
  friend bool operator==(const Item&, const Item&) = default;
};

// The start of the message of a file whose verification found treated data; the kinds
// of data follow, never the values, since the message goes into the batch's report.
inline constexpr std::string_view batch_refusal_message =
    "Non écrit : la vérification a trouvé des données encore présentes.";

// Opens and analyses the file, treats the detections enabled by default, and writes the
// verified copy into `folder` under a new name (write_under_free_output_name: the complete
// file takes the first free name, never through a symbolic link). Fills
// `item` as it goes: `detections`, `warnings` and `treated` once analysed; `status`
// `refuse`, `ok` or `a_relire` (OCR pages or a picture); `output` and `message` on
// success. Gives the file's correspondences in pseudonymiser mode, none in masquer mode.
// Errors: the opener's, the analysis', the export's, batch_refusal_message followed by
// " Données concernées : " and the category labels of what remained, "Écriture
// impossible : …". Labels given before a failure stay in `state`: the batch puts back
// its copy. The caller holds the engine.
Result<std::vector<table::Correspondence>> process_batch_file(
    pdf::PdfEngine& engine, const std::filesystem::path& path, const std::filesystem::path& folder,
    document::ExportMode mode, const detect::TermsList& terms, PseudonymState& state, Item& item);

}  // namespace zephane::exporting
