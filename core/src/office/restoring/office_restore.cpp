/*
 * Puts the original values back in place of the labels in an office file and returns the new bytes
 * with a report. restore_office_file reads the document, builds the label finder from the
 * correspondences and then takes one of two paths. A text file is joined into one string, restored
 * in one go and given back its line endings. In a package, the cells and sheet names are settled
 * first, because the paragraphs and the rewriting of the parts need the renames. An error at any
 * step is passed up and no partial file is returned.
 */
#include "zephane/office/office_restore.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "office/reading/csv.h"
#include "office/reading/xlsx_writer.h"
#include "office/restoring/office_restore_steps.h"
#include "office/writing/package_writer.h"
#include "office/writing/replacement_pattern.h"
#include "office/writing/sheet_names.h"
#include "office/writing/xml_part_rewrite.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using table::RestoredFile;

// The three bytes of U+FEFF in UTF-8.
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

using Entries = std::vector<table::Correspondence>;

// Where a byte of a text file's whole text lies: its line, or in a delimited file its
// cell, the field's column and the line's row.
class TextPlaces {
 public:
  TextPlaces(const OfficeDocument& document, const TextFile& file) : file_(file) {
    std::size_t start = 0;
    // The bounds and lengths must match those in restore_text_file, which joins the same lines and
    // endings; otherwise the offsets would point into the wrong line.
    for (std::size_t i = 0; i < file.lines.size() && i < file.endings.size(); ++i) {
      starts_.push_back(start);
      start += file.lines[i].size() + file.endings[i].size();
    }
    if (document.kind == document::DocumentKind::delimited) {
      // The cast through unsigned char keeps a negative char from turning into a huge code point.
      delimiter_ = static_cast<unsigned char>(detect_csv_delimiter(document_blocks(document)));
    }
  }

  table::RestorePlace operator()(std::size_t offset) const {
    // Finds the first line that starts after the offset; the line before it holds the offset. The
    // first start is 0, so with at least one line the subtraction below cannot go under zero.
    const auto after = std::ranges::upper_bound(starts_, offset);
    const std::size_t line = static_cast<std::size_t>(after - starts_.begin()) - 1;
    if (!delimiter_) return {.line = line + 1};
    const std::string_view text = file_.lines[line];
    // Fields are ranges of characters while the offset counts bytes. In "é;b" the "b" is at byte 3
    // but character 2, where the second field starts, so on the first line its place is "B1".
    const std::uint64_t at = text::count_chars(text.substr(0, offset - starts_[line]));
    const std::vector<CharRange> fields = split_csv_fields(text::decode_chars(text), *delimiter_);
    std::size_t column = 0;
    while (column + 1 < fields.size() && fields[column + 1].start <= at) ++column;
    return {.cell = column_letters(static_cast<std::uint32_t>(column)) + std::to_string(line + 1)};
  }

 private:
  // Only a reference, so the file must outlive this object.
  const TextFile& file_;
  std::vector<std::size_t> starts_;  // of each line in the whole text
  std::optional<char32_t> delimiter_;
};

Result<RestoredFile> restore_text_file(const OfficeDocument& document, const TextFile& file,
                                       const table::LabelFinder& labels) {
  std::string whole;
  for (std::size_t i = 0; i < file.lines.size() && i < file.endings.size(); ++i) {
    whole += file.lines[i];
    whole += file.endings[i];
  }
  const TextPlaces places(document, file);
  Result<table::RestoredText> restored =
      labels.restore(whole, [&](std::size_t offset) { return places(offset); });
  if (!restored) return fail(std::move(restored.error()));
  RestoredFile out;
  // Like the export: the mark tells readers that the file is UTF-8.
  if (file.byte_order_mark || !file.utf8) out.bytes = utf8_byte_order_mark;
  // Appended, not assigned, so that the mark stays in front of the text.
  out.bytes += restored->text;
  table::merge_restore_report(out.report, std::move(restored->report));
  return out;
}

// The labels as the export wrote them into formula string constants, filter criteria and
// cached values, with their values; a later entry wins over an earlier one, as in
// restore_text.
Result<ReplacementPattern> label_replacements(const Entries& entries) {
  std::vector<ReplacementPair> pairs;
  // Goes from the last entry to the first, so that the later of two entries with the same label
  // stands first among the pairs.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    // A pair takes a single replacement, so an entry with several values contributes its longest
    // one.
    pairs.push_back({.find = std::string(text::trim_white_space(entry->pseudonym)),
                     .replacement = std::string(table::longest_value(entry->values))});
  }
  return build_replacement_pattern(pairs);
}

// Whether the part holds a label outside its paragraphs' texts.
Result<bool> holds_label(const XmlPart& part, const ReplacementPattern& labels) {
  // Without a pattern or source there is nothing to search. Otherwise the whole source is
  // searched, markup included, since formulas and cached values lie outside the paragraphs.
  if (!labels.has_regex() || !part.source) return false;
  Result<std::vector<text::Span>> found = labels.matches(text::decode_utf8_lossy(*part.source));
  if (!found) return fail(std::move(found.error()));
  return !found->empty();
}

Result<RestoredFile> restore_package(const OfficePackage& package, document::DocumentKind kind,
                                     const table::LabelFinder& labels, const Entries& entries) {
  // Both lists run parallel to package.parts; an empty element means that the step found nothing
  // to change in that part.
  std::vector<NewTexts> new_texts(package.parts.size());
  std::vector<CellContents> cell_contents(package.parts.size());
  std::vector<SheetRename> renames;
  RestoredFile out;
  if (kind == document::DocumentKind::excel) {
    if (Result<void> cells = detail::restore_label_cells(package, labels, cell_contents); !cells) {
      return fail(std::move(cells.error()));
    }
    Result<std::vector<SheetRename>> sheets =
        detail::restore_sheet_names(package, labels, out.report);
    if (!sheets) return fail(std::move(sheets.error()));
    renames = std::move(*sheets);
  }
  // Takes the renames, so it has to come after the sheet names. For documents other than workbooks
  // the list is empty.
  if (Result<void> paragraphs =
          detail::restore_paragraphs(package, labels, renames, new_texts, out.report);
      !paragraphs) {
    return fail(std::move(paragraphs.error()));
  }

  Result<ReplacementPattern> written_labels = label_replacements(entries);
  if (!written_labels) return fail(std::move(written_labels.error()));
  ReplacedMembers replaced;
  for (std::size_t i = 0; i < package.parts.size(); ++i) {
    const XmlPart& part = package.parts[i];
    // A part is skipped only if it has no new text, no new cell, no written label and no sheet was
    // renamed. One rename is enough to rewrite every part, because any of them may refer to the
    // sheet by name.
    if (new_texts[i].empty() && cell_contents[i].empty() && renames.empty()) {
      Result<bool> label_inside = holds_label(part, *written_labels);
      if (!label_inside) return fail(std::move(label_inside.error()));
      if (!*label_inside) continue;
    }
    replaced[part.name] =
        rewrite_xml_part(part, new_texts[i], {}, renames, *written_labels, cell_contents[i]);
  }
  if (!renames.empty()) {
    for (const ZipEntry& entry : package.entries) {
      if (entry.name != "docProps/app.xml") continue;
      // This member lists the sheet titles apart from the workbook itself, so they have to follow
      // the renames too.
      replaced[entry.name] = rename_sheet_titles(text::decode_utf8_lossy(entry.data), renames);
      break;
    }
  }
  // `replaced` holds only the members that changed; the original entries supply the others.
  Result<std::string> bytes = write_package(package.entries, replaced);
  if (!bytes) return fail(std::move(bytes.error()));
  out.bytes = std::move(*bytes);
  return out;
}

}  // namespace

Result<RestoredFile> restore_office_file(std::string_view bytes, document::DocumentKind kind,
                                         const std::vector<table::Correspondence>& entries) {
  Result<OfficeDocument> document = read_office_document(bytes, kind);
  if (!document) return fail(std::move(document.error()));
  // A restored copy never lacks what the user cannot see is missing.
  if (const OfficePackage* package = document->package()) {
    // Checked before anything is restored, so a document with a cut part ends in an error and not
    // in a shortened copy.
    if (std::optional<std::string> cut = cut_part_message(*package)) return fail(std::move(*cut));
  }
  try {
    // Built once for the whole document, so text, cells and sheet names all follow the same
    // correspondences.
    Result<table::LabelFinder> labels = table::LabelFinder::build(entries);
    if (!labels) return fail(std::move(labels.error()));
    if (const TextFile* file = document->text_file()) {
      return restore_text_file(*document, *file, *labels);
    }
    // The pointer is used unchecked: a document that is not a text file has to hold a package.
    return restore_package(*document->package(), kind, *labels, entries);
  } catch (const std::bad_alloc&) {
    return fail("Mémoire insuffisante pour restaurer le document.");
  }
}

}  // namespace zephane::office
