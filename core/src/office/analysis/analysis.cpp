#include "zephane/office/analysis.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "office/analysis/analysis_warnings.h"
#include "office/analysis/block_detections.h"
#include "office/analysis/column_detections.h"
#include "office/analysis/damage_warnings.h"
#include "office/reading/csv.h"
#include "zephane/detect/category.h"
#include "zephane/detect/detect.h"
#include "zephane/detect/name_keys.h"
#include "zephane/detect/propagation.h"
#include "zephane/doctypes/classification.h"
#include "zephane/doctypes/doctype.h"
#include "zephane/office/sheet_views.h"
#include "zephane/text/folding.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using detect::Finding;

// Where the user finds a block: its part, or for a text or delimited file, whose blocks have
// no label, its line.
std::string block_place(const document::TextBlock& block) {
  if (!block.label.empty()) return block.label;
  return "Ligne " + std::to_string(std::uint64_t{block.index} + 1);
}

// A block the pattern engine could not search in full is named, so that the user reviews it
// rather than take it for clean.
void note_incomplete_search(const document::TextBlock& block,
                            const detect::SearchProblems& problems,
                            std::vector<std::string>& warnings) {
  for (const std::string& problem : problems) {
    std::string warning = "« " + block_place(block) + " » : " + problem +
                          " Relisez ce passage vous-même avant d'exporter.";
    if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
      warnings.push_back(std::move(warning));
    }
  }
}

std::string joined_text(const std::vector<document::TextBlock>& blocks) {
  std::string joined;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += blocks[i].text;
  }
  return joined;
}

// The persons, places, companies and identifiers the fixed rules find anywhere, so that
// each block also finds those first met in another; `fixed` gets what the rules found in
// each block, for its detection.
detect::Propagation known_values(const std::vector<document::TextBlock>& blocks,
                                 std::vector<detect::FixedFindings>& fixed,
                                 std::vector<std::string>& search_warnings) {
  detect::KnownValues known;
  fixed.reserve(blocks.size());
  for (const document::TextBlock& block : blocks) {
    detect::SearchProblems problems;
    fixed.push_back(detect::run_fixed_rules(block.text, &problems));
    known.add(detect::run_detectors(block.text, {}, {}, fixed.back()));
    note_incomplete_search(block, problems, search_warnings);
  }
  return detect::Propagation(std::move(known));
}

document::Detection engine_detection(const document::TextBlock& block, Finding finding,
                                     std::size_t n) {
  const std::string_view text = block.text;
  document::Detection detection;
  detection.id = detail::block_detection_id(block.index, "", n);
  detection.page = 0;
  detection.char_start = text::count_chars(text.substr(0, finding.start));
  detection.char_end = detection.char_start +
                       text::count_chars(text.substr(finding.start, finding.end - finding.start));
  detection.text = std::move(finding.text);
  detection.category = finding.category;
  detection.category_label = detect::category_label(finding.category);
  detection.reason = std::move(finding.reason);
  detection.key = std::move(finding.key);
  detection.enabled = finding.checked;
  detection.block = block.index;
  return detection;
}

std::vector<document::Detection> block_detections(const std::vector<document::TextBlock>& blocks,
                                                  const detect::TermsList& effective_terms,
                                                  std::vector<std::string>& search_warnings) {
  std::vector<detect::FixedFindings> fixed;
  const detect::Propagation propagation = known_values(blocks, fixed, search_warnings);
  const detect::TypeDefaults type = doctypes::type_defaults(effective_terms);
  std::vector<document::Detection> detections;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const document::TextBlock& block = blocks[i];
    detect::SearchProblems problems;
    // The block is folded once for its own values and for the document's.
    const text::TermSearch search(block.text);
    std::vector<Finding> findings =
        detect::detect(block.text, effective_terms, type, std::move(fixed[i]), search, &problems);
    fixed[i] = {};
    note_incomplete_search(block, problems, search_warnings);
    propagation.propagate(block.text, findings, search);
    std::size_t n = 0;
    for (Finding& finding : findings) {
      detections.push_back(engine_detection(block, std::move(finding), ++n));
    }
  }
  return detections;
}

}  // namespace

Result<document::Analysis> analyse_office_document(std::string_view bytes,
                                                   document::DocumentKind kind,
                                                   const detect::TermsList& terms) {
  auto document = read_office_document(bytes, kind);
  if (!document) return fail(std::move(document.error()));
  std::vector<document::TextBlock> blocks = document_blocks(*document);
  doctypes::ClassificationResult classified =
      doctypes::classify_document(joined_text(blocks), terms);

  document::Analysis analysis;
  std::vector<std::string> search_warnings;
  analysis.detections = block_detections(blocks, classified.effective_terms, search_warnings);
  std::vector<document::Detection>& detections = analysis.detections;
  detect::unify_name_keys(detections);

  if (const OfficePackage* package = document->package(); kind == document::DocumentKind::excel) {
    apply_sheet_column_rules(*package, blocks, detections);
    propagate_column_values(blocks, detections);
    detect_sheet_name_persons(blocks, package->paragraphs.size(), package->sheets, detections);
    detect::unify_name_keys(detections);
    analysis.sheets = sheet_views(*package);
  } else if (kind == document::DocumentKind::delimited) {
    const char delimiter = detect_csv_delimiter(blocks);
    apply_csv_column_rules(blocks, delimiter, detections);
    propagate_column_values(blocks, detections);
    detect::unify_name_keys(detections);
    analysis.sheets.push_back(csv_sheet_view(blocks, delimiter));
  }

  analysis.warnings = detail::damage_warnings(*document);
  std::ranges::move(detail::office_warnings(*document, blocks),
                    std::back_inserter(analysis.warnings));
  if (auto hidden = detail::hidden_sheets_warning(analysis.sheets)) {
    analysis.warnings.push_back(std::move(*hidden));
  }
  std::move(search_warnings.begin(), search_warnings.end(), std::back_inserter(analysis.warnings));
  analysis.format = std::string(document::analysis_format(kind));
  analysis.blocks = std::move(blocks);
  analysis.classification = std::move(classified.classification);
  return analysis;
}

Result<document::Analysis> analyse_office_input(const document::OpenedInput& input,
                                                document::DocumentKind kind,
                                                const detect::TermsList& terms) {
  auto analysis = analyse_office_document(input.bytes, kind, terms);
  if (analysis && kind == document::DocumentKind::excel && input.converted) {
    std::vector<std::string> first{std::string(converted_workbook_note)};
    first.insert(first.end(), input.conversion_warnings.begin(), input.conversion_warnings.end());
    analysis->warnings.insert(analysis->warnings.begin(), first.begin(), first.end());
  }
  return analysis;
}

}  // namespace zephane::office
