#include "zephane/export/batch_item.h"

#include <system_error>
#include <variant>

#include "zephane/detect/category.h"
#include "zephane/doctypes/classification.h"
#include "zephane/document/document_kind.h"
#include "zephane/export/make_output.h"
#include "zephane/export/output_file.h"
#include "zephane/export/output_name.h"
#include "zephane/intake/intake.h"
#include "zephane/pdf/pdf_analysis.h"
#include "zephane/text/french_number.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

// The labels of the kinds of data the verification still found, in category order.
std::string remaining_kinds(const Verification& verification) {
  std::string kinds;
  for (const detect::Category category : verification.categories) {
    if (!kinds.empty()) kinds += ", ";
    kinds += detect::category_label(category);
  }
  return kinds;
}

std::string refusal(std::string_view kinds) {
  std::string message(batch_refusal_message);
  if (!kinds.empty()) message += " Données concernées : " + std::string(kinds) + ".";
  return message;
}

// A text or CSV file holds its text alone: there is no hidden data to remove from its copy.
bool plain_text(const document::InputKind& kind) {
  const auto* office = std::get_if<document::OfficeInput>(&kind);
  return office != nullptr && !document::is_package_kind(office->document_kind);
}

std::string success_message(std::uint64_t treated, BatchStatus status, bool text_alone) {
  if (treated == 0 && text_alone) return "Aucune donnée détectée : texte recopié tel quel.";
  if (treated == 0) return "Aucune donnée détectée : copie nettoyée (métadonnées retirées).";
  const std::string count = text::french_number(treated);
  if (status == BatchStatus::a_relire) {
    return count + " donnée(s) traitée(s), vérifié. Lu par OCR : relisez le résultat.";
  }
  return count + " donnée(s) traitée(s), vérifié.";
}

}  // namespace

Result<std::vector<table::Correspondence>> process_batch_file(
    pdf::PdfEngine& engine, const std::filesystem::path& path, const std::filesystem::path& folder,
    document::ExportMode mode, const detect::TermsList& terms, PseudonymState& state, Item& item) {
  Result<document::OpenedInput> input = intake::open_input(engine, path);
  if (!input) return fail(std::move(input).error());
  Result<document::Analysis> analysis = intake::analyse_document(engine, *input, terms);
  if (!analysis) return fail(std::move(analysis).error());
  item.detections = analysis->detections.size();
  item.warnings = analysis->warnings;

  DetectionIds ids;
  for (const document::Detection& detection : analysis->detections) {
    if (detection.enabled) ids.insert(detection.id);
  }
  item.treated = ids.size();

  const detect::TermsList effective = doctypes::classified_terms(terms, analysis->classification);
  Result<ExportOutcome> outcome =
      make_output(engine, *input, analysis->detections, effective, ids, mode, state);
  if (!outcome) return fail(std::move(outcome).error());
  if (!outcome->verification.ok) {
    item.status = BatchStatus::refuse;
    return fail(refusal(remaining_kinds(outcome->verification)));
  }

  Result<std::filesystem::path> written =
      write_under_free_output_name(folder, path, mode, input->out_ext, outcome->bytes);
  if (!written) return fail(std::move(written).error());
  item.output = text::decode_utf8_lossy(written->native());
  const bool read_by_ocr = !analysis->ocr_pages.empty();
  const bool picture = std::holds_alternative<document::ImageInput>(input->kind);
  item.status = read_by_ocr || picture ? BatchStatus::a_relire : BatchStatus::ok;
  item.message = success_message(item.treated, item.status, plain_text(input->kind));

  if (mode == document::ExportMode::masquer) return std::vector<table::Correspondence>{};
  return std::move(outcome->plan.correspondences);
}

}  // namespace zephane::exporting
