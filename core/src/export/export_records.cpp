#include "zephane/export/export_records.h"

namespace zephane::exporting {

Redaction make_redaction(const pdf::Detection& detection, ExportMode mode,
                         const DocumentLabels& labels) {
  Redaction redaction{
      .page = detection.page,
      .char_start = detection.ocr ? 0 : detection.char_start,
      .char_end = detection.ocr ? 0 : detection.char_end,
      .boxes = detection.boxes,
      .area = detection.area,
      .block = detection.block,
      .cell = detection.cell,
      .general = detection.general,
      .label = std::nullopt,
  };
  if (mode == ExportMode::pseudonymiser && !detection.general) {
    const auto label = labels.find(detection.key);
    if (label != labels.end()) redaction.label = label->second;
  }
  return redaction;
}

}  // namespace zephane::exporting
