/*
 * Reads a document from its bytes, sorts the treatments into edits and writes the edited copy,
 * either as text lines or as an Office package. For a package, PackageRewrite first gathers the
 * edits of paragraphs, sheet names and cells, because each part's rewrite needs the complete pair
 * list and the renames. It then rewrites the parts, applies the cleaned members over them and
 * writes the archive. Block numbers count the paragraphs first and the sheets after them, and
 * block edits outside the range are passed over.
 */
#include "zephane/office/office_output.h"

#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/writing/cell_treatments.h"
#include "office/writing/office_treatments.h"
#include "office/writing/package_cleaning.h"
#include "office/writing/package_writer.h"
#include "office/writing/paragraph_runs.h"
#include "office/writing/sheet_names.h"
#include "office/writing/xml_part_rewrite.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using detail::OfficeEdits;
using document::ExportMode;
using document::ExportReport;

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

OfficeOutput write_text_output(const TextFile& file, const OfficeEdits& edits) {
  std::vector<std::string> lines = file.lines;
  for (const auto& [block, ranges] : edits.block_replacements) {
    if (block >= lines.size()) continue;
    // The line is handled as a paragraph with a single run whose event is 0, which is why its new
    // text is read back under key 0.
    const Run whole_line{.event = 0, .text = lines[block]};
    NewTexts new_texts;
    rewrite_paragraph_runs(std::span(&whole_line, 1), ranges, new_texts);
    lines[block] = std::move(new_texts[0]);
  }
  OfficeOutput output;
  // A file read as Windows-1252 is written as UTF-8: the mark tells readers so.
  if (file.byte_order_mark || !file.utf8) output.bytes = utf8_byte_order_mark;
  // Each line gets back its own ending, so a file with mixed line endings keeps them.
  for (std::size_t i = 0; i < file.endings.size() && i < lines.size(); ++i) {
    output.bytes += lines[i];
    output.bytes += file.endings[i];
  }
  output.report.zones = edits.zones;
  return output;
}

// A cut part is written as far as it was read, the elements left open closed: the copy
// holds nothing that was not searched, and every reader can read it whole.
void close_elements(std::span<const std::string_view> unclosed, std::string& bytes) {
  // Goes backwards because the innermost element must close first: with "w:body" then "w:p"
  // unclosed, it appends "</w:p></w:body>".
  for (auto element = unclosed.rbegin(); element != unclosed.rend(); ++element) {
    bytes.append("</").append(*element).append(">");
  }
}

// The edits of one package, part by part, indexed like its parts.
class PackageRewrite {
 public:
  // Keeps a reference to the package, which must outlive this object, but takes over the edits.
  // The per-part vectors are sized here so that later steps can index them by part.
  PackageRewrite(const OfficePackage& package, OfficeEdits edits, ExportMode mode)
      : package_(package),
        edits_(std::move(edits)),
        mode_(mode),
        new_texts_(package.parts.size()),
        inline_cells_(package.parts.size()),
        cell_contents_(package.parts.size()) {}

  // Meant for one call per object: it appends the cell values to the pairs and fills the per-part
  // edits in place.
  Result<OfficeOutput> run() {
    rewrite_paragraphs();
    rename_sheets();
    const std::vector<detail::TreatedCell> treated =
        detail::apply_cell_replacements(package_, edits_.cells, cell_contents_, edits_.pairs);
    // Must precede the loop over the parts, since it adds new texts for the shared-string part.
    detail::rewrite_fully_treated_shared_strings(package_, treated, cell_contents_, new_texts_);
    // apply_cell_replacements has appended the cells' pairs at the end, so the list is sorted
    // again before the pattern is built from it.
    sort_longest_first(edits_.pairs);
    Result<ReplacementPattern> pattern = build_replacement_pattern(edits_.pairs);
    if (!pattern) return fail(std::move(pattern.error()));

    OfficeOutput output;
    ReplacedMembers replaced;
    for (std::size_t i = 0; i < package_.parts.size(); ++i) {
      const XmlPart& part = package_.parts[i];
      std::string bytes = rewrite_xml_part(part, new_texts_[i], inline_cells_[i], renames_,
                                           *pattern, cell_contents_[i]);
      // The closing tags go after the rewritten bytes, as the rewrite covers only what was read of
      // a cut part.
      if (part.cut) close_elements(part.unclosed, bytes);
      replaced[part.name] = std::move(bytes);
      // Counts the runs given a new text, not the paragraphs or treatments.
      output.report.text_objects_rewritten += new_texts_[i].size();
    }
    // Comes after the loop because a cleaned member overwrites any rewritten part of the same
    // name.
    clean_members(replaced);
    Result<std::string> bytes = write_package(package_.entries, replaced);
    if (!bytes) return fail(std::move(bytes.error()));
    output.bytes = std::move(*bytes);
    output.report.zones = edits_.zones;
    return output;
  }

 private:
  void rewrite_paragraphs() {
    for (const auto& [block, ranges] : edits_.block_replacements) {
      if (block >= package_.paragraphs.size()) continue;
      const Paragraph& paragraph = package_.paragraphs[block];
      rewrite_paragraph_runs(paragraph.runs, ranges, new_texts_[paragraph.part]);
      if (paragraph.cell_event) inline_cells_[paragraph.part].insert(*paragraph.cell_event);
    }
  }

  void rename_sheets() {
    const std::size_t first = package_.paragraphs.size();
    std::unordered_map<std::size_t, std::vector<RangeReplacement>> ranges_by_sheet;
    for (const auto& [block, ranges] : edits_.block_replacements) {
      // The first test keeps the unsigned subtraction from wrapping. With 10 paragraphs and 3
      // sheets, block 11 is the sheet at position 1 and block 13 is ignored.
      if (block >= first && block - first < package_.sheets.size()) {
        ranges_by_sheet[block - first] = ranges;
      }
    }
    renames_ = sheet_renames(package_.sheets, ranges_by_sheet, mode_);
  }

  void clean_members(ReplacedMembers& replaced) const {
    std::vector<std::string> sheet_names;
    for (const SheetInfo& sheet : package_.sheets) sheet_names.push_back(sheet.name);
    for (const ZipEntry& entry : package_.entries) {
      // Cleaning starts from the entry as it was read and gets the sheet names from before the
      // renaming.
      if (auto cleaned = cleaned_member(entry, edits_.pairs, sheet_names)) {
        replaced[entry.name] = std::move(*cleaned);
      }
    }
    if (renames_.empty()) return;
    for (const ZipEntry& entry : package_.entries) {
      if (entry.name != "docProps/app.xml") continue;
      const auto cleaned = replaced.find(entry.name);
      // Starts from the text already in `replaced` when there is one, so that renaming the titles
      // does not undo the cleaning.
      const std::string app =
          cleaned != replaced.end() ? cleaned->second : text::decode_utf8_lossy(entry.data);
      replaced[entry.name] = rename_sheet_titles(app, renames_);
      break;
    }
  }

  const OfficePackage& package_;
  OfficeEdits edits_;
  ExportMode mode_;
  std::vector<NewTexts> new_texts_;
  std::vector<InlineCells> inline_cells_;
  std::vector<CellContents> cell_contents_;
  std::vector<SheetRename> renames_;
};

}  // namespace

Result<OfficeOutput> write_office_output(std::string_view input, document::DocumentKind kind,
                                         std::span<const document::Redaction> treatments,
                                         ExportMode mode) {
  Result<OfficeDocument> document = read_office_document(input, kind);
  if (!document) return fail(std::move(document.error()));
  try {
    const std::vector<document::TextBlock> blocks = document_blocks(*document);
    OfficeEdits edits = detail::sort_treatments(treatments, blocks, mode);
    // A document without a text file is taken to hold a package, which is dereferenced below
    // without a test.
    if (const TextFile* file = document->text_file()) return write_text_output(*file, edits);
    sort_longest_first(edits.pairs);
    return PackageRewrite(*document->package(), std::move(edits), mode).run();
  } catch (const std::bad_alloc&) {
    return fail("Mémoire insuffisante pour écrire le document.");
  }
}

}  // namespace zephane::office
