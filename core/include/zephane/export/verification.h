#pragma once

// The verification of a produced document: before anything is written, the produced
// bytes are read back and searched again for the values that were to disappear, and the
// source's pages, read a second way, are searched for values the analysis left untreated.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zephane/detect/category.h"
#include "zephane/document/analysis.h"
#include "zephane/document/document_kind.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/second_reading.h"
#include "zephane/result.h"

namespace zephane::exporting {

// The `id`s of the detections an export treats.
using DetectionIds = std::set<std::string, std::less<>>;

// A value that the second reading of a page finds, of a kind the export treats, which the
// copy still shows and the user did not keep: what a problem names, and the glyphs it
// stands on, for adding it in one step.
struct UntreatedValue {
  std::uint16_t page = 0;
  std::string text{};  // as the page writes it
  detect::Category category = detect::Category::terme;
  std::string key{};                     // the entity key its finding gives
  std::vector<document::Rect> glyphs{};  // its letters and digits, from the page's top left
  friend bool operator==(const UntreatedValue&, const UntreatedValue&) = default;
};

// Members in the order of their JSON form; the JSON form holds the first three.
struct Verification {
  bool ok = true;                    // no problem was found
  std::uint64_t checked_values = 0;  // distinct values searched for
  // One French line per value found, each naming it as the document writes it and where.
  std::vector<std::string> problems{};
  // The second reading's values among the problems.
  std::vector<UntreatedValue> untreated{};
  // The kinds of data still found, each once, in category order.
  std::vector<detect::Category> categories{};
  friend bool operator==(const Verification&, const Verification&) = default;
};

// The answer of an export that the verification refused and the user did not force:
// verification_refusal_prefix, then each problem on a line of its own. Pure.
inline constexpr std::string_view verification_refusal_prefix =
    "Export annulé : la vérification a trouvé des données encore présentes.";
std::string verification_refusal_message(const Verification& verification);

// A treated detection's text that the copy must no longer hold, with its kind.
struct SearchText {
  std::string text;
  detect::Category category = detect::Category::terme;
  friend bool operator==(const SearchText&, const SearchText&) = default;
};

// The texts of the treated detections (those whose id is in `ids`), in the analysis'
// order, that the produced document must no longer hold. Zones drawn by the user, whole
// cells chosen by the user, and texts that an untreated detection also has (compared
// normalised) are left out. Pure.
std::vector<SearchText> verification_candidates(std::span<const document::Detection> detections,
                                                const DetectionIds& ids);
// The same with the treated detections told by their position: treated[i] for detections[i].
std::vector<SearchText> verification_candidates_at(std::span<const document::Detection> detections,
                                                   const std::vector<bool>& treated);

// A value searched for: its normalised form (normalize_for_match), and how the document
// writes it (the first candidate that gives it) with its kind, which problems name.
struct CheckedValue {
  std::string value;
  std::string written;
  detect::Category category = detect::Category::terme;
  friend bool operator==(const CheckedValue&, const CheckedValue&) = default;
};

// The candidates normalised, those with fewer than three letters or digits dropped,
// sorted byte-wise by value without duplicates. Pure.
std::vector<CheckedValue> verification_values(std::span<const SearchText> candidates);

// Searches the produced Office package or text file of `kind` for `values` (sorted, as
// verification_values gives them): in its text blocks, and for a package in every
// ".xml" and ".rels" member as well, markup included. A problem names the block where
// the value stands (a sheet's cell, a part, a line). Error: the reader's message when
// the bytes cannot be read back. Pure; any thread.
Result<Verification> verify_office_output(std::string_view bytes, document::DocumentKind kind,
                                          std::span<const CheckedValue> values);

// What the second reading of the source gives the check of its PDF copy.
struct SourceReadAgain {
  // Findings of treated kinds that the user did not keep and whose glyphs the treated
  // detections do not all cover, in page order: each is a problem unless none of its
  // glyphs is left in the copy.
  std::vector<pdf::SecondFinding> candidates{};
  // The pages that could not be read so, with the cause.
  std::vector<std::pair<std::uint16_t, std::string>> unread{};
  // By page: whether the copy's page was edited (it had something treated). The copy's
  // other pages show what the source's show, and are not read a second time.
  std::vector<bool> edited{};
};

// Searches the produced PDF for `values`: the text of every page, the raw file with its
// zlib streams inflated (each stream and their total capped), and a fresh OCR of the
// pages of `ocr_pages` (indexes from 0, ascending); the edited pages of `again` are read a
// second way too, searched for `values` and compared glyph by glyph with its candidates.
// Errors: open_pdf_bytes' messages, "Texte : …" for a page whose text cannot be read,
// "Page : …" for an OCR page that cannot be loaded, ocr_page's messages. The caller holds
// the engine.
Result<Verification> verify_pdf_output(pdf::PdfEngine& engine, std::string_view bytes,
                                       std::span<const CheckedValue> values,
                                       std::span<const std::uint16_t> ocr_pages,
                                       const SourceReadAgain& again = {});

}  // namespace zephane::exporting
