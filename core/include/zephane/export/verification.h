#pragma once

// The verification of a produced document: before anything is written, the produced
// bytes are read back and searched again for the values that were to disappear.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/document/analysis.h"
#include "zephane/document/document_kind.h"
#include "zephane/pdf/engine.h"
#include "zephane/result.h"

namespace zephane::exporting {

// The `id`s of the detections an export treats.
using DetectionIds = std::set<std::string, std::less<>>;

// Members in the order of their JSON form.
struct Verification {
  bool ok = true;                    // no problem was found
  std::uint64_t checked_values = 0;  // distinct values searched for
  // One French line per value found, each quoting the normalised value.
  std::vector<std::string> problems{};
  friend bool operator==(const Verification&, const Verification&) = default;
};

// The answer of an export that the verification refused and the user did not force:
// verification_refusal_prefix, then each problem on a line of its own. Pure.
inline constexpr std::string_view verification_refusal_prefix =
    "Export annulé : la vérification a trouvé des données encore présentes.";
std::string verification_refusal_message(const Verification& verification);

// The texts of the treated detections (those whose id is in `ids`), in the analysis'
// order, that the produced document must no longer hold. Zones drawn by the user, whole
// cells chosen by the user, and texts that an untreated detection also has (compared
// normalised) are left out. Pure.
std::vector<std::string> verification_candidates(std::span<const document::Detection> detections,
                                                 const DetectionIds& ids);
// The same with the treated detections told by their position: treated[i] for detections[i].
std::vector<std::string> verification_candidates_at(std::span<const document::Detection> detections,
                                                    const std::vector<bool>& treated);

// The candidates normalised (normalize_for_match), those with fewer than three letters or
// digits dropped, sorted byte-wise without duplicates. Pure.
std::vector<std::string> verification_values(std::span<const std::string> candidates);

// Searches the produced Office package or text file of `kind` for `values` (sorted, as
// verification_values gives them): in its text blocks, and for a package in every
// ".xml" and ".rels" member as well, markup included. Error: the reader's message when
// the bytes cannot be read back. Pure; any thread.
Result<Verification> verify_office_output(std::string_view bytes, document::DocumentKind kind,
                                          std::span<const std::string> values);

// Searches the produced PDF for `values`: the text of every page, the raw file with its
// zlib streams inflated (each stream and their total capped), and a fresh OCR of the
// pages of `ocr_pages` (indexes from 0, ascending). Errors: open_pdf_bytes' messages,
// "Texte : …" for a page whose text cannot be read, "Page : …" for an OCR page that
// cannot be loaded, ocr_page's messages. The caller holds the engine.
Result<Verification> verify_pdf_output(pdf::PdfEngine& engine, std::string_view bytes,
                                       std::span<const std::string> values,
                                       std::span<const std::uint16_t> ocr_pages);

}  // namespace zephane::exporting
