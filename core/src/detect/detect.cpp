#include "zephane/detect/detect.h"

#include "zephane/detect/propagation.h"

namespace zephane::detect {

std::vector<Finding> detect(std::string_view text, const TermsList& terms) {
  std::vector<Finding> findings = run_detectors(text, terms);
  const std::vector<Finding> known = findings;
  propagate_detections(text, findings, known);
  return resolve_overlaps(std::move(findings));
}

}  // namespace zephane::detect
