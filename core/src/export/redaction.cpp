/*
 * Turns a detection into a redaction: its place is copied over, and a label is added only for a
 * pseudonymised value that has one.
 */
#include "zephane/export/pseudonyms.h"

namespace zephane::exporting {

document::Redaction make_redaction(const document::Detection& detection, document::ExportMode mode,
                                   const DocumentLabels& labels) {
  document::Redaction redaction{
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
  // A key absent from `labels` leaves the label empty, as general detections and other modes do.
  if (mode == document::ExportMode::pseudonymiser && !detection.general) {
    const auto label = labels.find(detection.key);
    if (label != labels.end()) redaction.label = label->second;
  }
  return redaction;
}

}  // namespace zephane::exporting
