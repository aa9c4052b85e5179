/*
 * Makes the treated copy of a document and checks it. The chosen detections become redactions, the
 * copy is written from them while side tasks prepare the search texts, the table and the second
 * reading of the source, and the result is then searched for values that should be gone. The side
 * tasks work on references to locals of make_output, so they are waited for before their results
 * are used or an error is returned. A picture travels as a PDF until the very end.
 */
#include "zephane/export/make_output.h"

#include <algorithm>
#include <variant>

#include "export/image_output.h"
#include "export/second_reading_scope.h"
#include "export/side_work.h"
#include "zephane/office/office_output.h"
#include "zephane/pdf/masking_writer.h"
#include "zephane/pdf/second_reading.h"

namespace zephane::exporting {

namespace {

struct Written {
  std::string bytes;
  document::ExportReport report;
};

std::vector<std::uint16_t> ocr_pages_of(std::span<const document::Detection> treated) {
  std::vector<std::uint16_t> pages;
  for (const document::Detection& detection : treated) {
    if (detection.ocr) pages.push_back(detection.page);
  }
  // std::unique drops only neighbouring repeats, hence the sort first: pages 4, 1, 4 become 1, 4.
  std::ranges::sort(pages);
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

Result<Written> write_copy(pdf::PdfEngine& engine, const document::OpenedInput& input,
                           std::span<const document::Redaction> redactions,
                           document::ExportMode mode) {
  // Whatever is not an office document, a picture included, goes through the PDF writer.
  if (const auto* office_input = std::get_if<document::OfficeInput>(&input.kind)) {
    Result<office::OfficeOutput> written =
        office::write_office_output(input.bytes, office_input->document_kind, redactions, mode);
    if (!written) return fail(std::move(written).error());
    return Written{std::move(written->bytes), std::move(written->report)};
  }
  Result<pdf::MaskedPdf> written = pdf::write_masked_pdf(engine, input.bytes, redactions, mode);
  if (!written) return fail(std::move(written).error());
  return Written{std::move(written->bytes), std::move(written->report)};
}

Result<Verification> verify_copy(pdf::PdfEngine& engine, const document::OpenedInput& input,
                                 std::string_view bytes, const ExportPlan& plan,
                                 const SourceReadAgain& again) {
  // Reads plan.search_texts, so the task that fills them must have ended before this is called.
  const std::vector<CheckedValue> values = verification_values(plan.search_texts);
  if (const auto* office_input = std::get_if<document::OfficeInput>(&input.kind)) {
    return verify_office_output(bytes, office_input->document_kind, values);
  }
  return verify_pdf_output(engine, bytes, values, plan.ocr_pages, again);
}

// The pages the export edits: those with something treated.
std::vector<bool> edited_pages(std::span<const document::Redaction> redactions) {
  // Indexed by page and no longer than the highest treated page needs: a single redaction on page
  // 3 gives four entries, the last one true. Later pages have no entry at all, and no redaction
  // gives an empty vector.
  std::vector<bool> edited;
  for (const document::Redaction& redaction : redactions) {
    if (edited.size() <= redaction.page) edited.resize(redaction.page + std::size_t{1});
    edited[redaction.page] = true;
  }
  return edited;
}

// The source's pages read a second way and searched, meanwhile on threads of their own:
// only a PDF's text pages can show what its first reading missed.
std::future<Result<pdf::SecondFindings>> read_source_again(const pdf::PdfEngine& engine,
                                                           const document::OpenedInput& input,
                                                           const detect::TermsList& terms,
                                                           const SecondReadingScope& scope) {
  if (!std::holds_alternative<document::PdfInput>(input.kind)) {
    // Deferred, so no thread starts: the default result is made when the caller asks for it, and
    // the caller handles both cases alike.
    return std::async(std::launch::deferred, [] { return Result<pdf::SecondFindings>(); });
  }
  // The task keeps references, not copies: engine, input, terms and scope must all live until the
  // future has been waited for.
  return detail::side_work([&engine, &input, &terms, &scope] {
    return pdf::find_in_second_reading(
        engine, input.bytes, terms,
        [&scope](pdf::SecondFinding& finding) { return scope.is_candidate(finding); });
  });
}

}  // namespace

Result<ExportOutcome> make_output(pdf::PdfEngine& engine, const document::OpenedInput& input,
                                  std::span<const document::Detection> detections,
                                  const detect::TermsList& terms, const DetectionIds& ids,
                                  document::ExportMode mode, PseudonymState& state) {
  // The same choice kept in two forms: flags aligned with the detections for the verification, and
  // ascending positions for copying.
  std::vector<bool> treated_at(detections.size(), false);
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < detections.size(); ++i) {
    if (!ids.contains(detections[i].id)) continue;
    treated_at[i] = true;
    chosen.push_back(i);
  }
  // An empty set of ids is accepted and treats nothing. Only ids that match no detection at all
  // are an error.
  if (!ids.empty() && chosen.empty()) return fail(std::string(no_matching_detection_message));
  // Copied only when some are left out: most exports treat every detection.
  std::vector<document::Detection> some;
  if (chosen.size() < detections.size()) {
    for (const std::size_t i : chosen) some.push_back(detections[i]);
  }
  // Points either into the local copy or into the caller's detections, so `some` must neither
  // change nor go away while this span is in use.
  const std::span<const document::Detection> treated =
      chosen.size() < detections.size() ? std::span<const document::Detection>(some) : detections;

  // Labels are assigned before the redactions and the correspondences are built, since both take
  // them from here and must agree.
  const DocumentLabels labels = assign_labels(state, treated);
  ExportPlan plan;
  plan.redactions.reserve(treated.size());
  for (const document::Detection& detection : treated) {
    plan.redactions.push_back(make_redaction(detection, mode, labels));
  }
  plan.ocr_pages = ocr_pages_of(treated);
  // What only the verification and the table need is made while the copy is written, and
  // the source read a second way.
  const SecondReadingScope scope(detections, treated_at);
  std::future<Result<pdf::SecondFindings>> read_again =
      read_source_again(engine, input, terms, scope);
  // Fills two members of the plan while this thread reads a third, plan.redactions. Touching
  // search_texts or correspondences before the get() below would be a data race.
  std::future<void> rest_of_plan = detail::side_work([&] {
    plan.search_texts = verification_candidates_at(detections, treated_at);
    plan.correspondences = build_correspondences(treated, labels);
  });

  Result<Written> written = write_copy(engine, input, plan.redactions, mode);
  // Both tasks are collected before the first error return, even when the write has failed,
  // because they still refer to locals of this function. A write error is then reported ahead of a
  // reading error.
  rest_of_plan.get();
  Result<pdf::SecondFindings> found_again = read_again.get();
  if (!written) return fail(std::move(written).error());
  if (!found_again) return fail(std::move(found_again).error());
  // The edited pages are taken from the redactions here, before the plan is moved into the
  // outcome.
  const SourceReadAgain again{.candidates = std::move(found_again->kept),
                              .unread = std::move(found_again->unread),
                              .edited = edited_pages(plan.redactions)};
  Result<Verification> verification = verify_copy(engine, input, written->bytes, plan, again);
  if (!verification) return fail(std::move(verification).error());

  ExportOutcome outcome{.bytes = std::move(written->bytes),
                        .report = std::move(written->report),
                        .verification = std::move(*verification),
                        .plan = std::move(plan)};
  // The verification has searched the PDF, so the picture is made only afterwards and replaces the
  // bytes alone; the report and the verification still describe the PDF it was rendered from.
  if (const auto* picture = std::get_if<document::ImageInput>(&input.kind)) {
    Result<std::string> image =
        detail::picture_from_pdf(engine, outcome.bytes, *picture, input.out_ext);
    if (!image) return fail(std::move(image).error());
    outcome.bytes = std::move(*image);
  }
  return outcome;
}

}  // namespace zephane::exporting
