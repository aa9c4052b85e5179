/*
 * Turns a document into a flat list of labelled text blocks, and turns a block's position back
 * into a place that a French reader can find. The two directions depend on one order: a text file
 * gives one block per line, while a package gives its paragraphs first and its sheet names after
 * them. A change to the order in document_blocks must therefore be matched in block_place. The
 * label functions work from member names alone and do not open the parts.
 */
#include "zephane/office/text_blocks.h"

#include "office/reading/workbook.h"

namespace zephane::office {
namespace {

// The number is taken from the member's name, not from the order in which the document lists its
// sheets or slides.
std::string numbered(std::string_view label, std::string_view member_name) {
  return std::string(label) + " " + std::to_string(part_number(member_name));
}

std::string word_label(std::string_view name) {
  if (name == "word/document.xml") return "Document";
  if (name.find("header") != std::string_view::npos) return "En-tête";
  if (name.find("footer") != std::string_view::npos) return "Pied de page";
  if (name.find("footnotes") != std::string_view::npos) return "Notes de bas de page";
  if (name.find("endnotes") != std::string_view::npos) return "Notes de fin";
  if (name.find("comments") != std::string_view::npos) return "Commentaires";
  return "Autre contenu";
}

// "threadedComments" contains "Comments", not "comments", so it is tested apart.
std::string excel_label(std::string_view name) {
  if (name.ends_with("sharedStrings.xml")) return "Cellules";
  if (name.starts_with("xl/worksheets/")) return numbered("Feuille", name);
  if (name.find("comments") != std::string_view::npos ||
      name.find("threadedComments") != std::string_view::npos) {
    return "Commentaires";
  }
  return "Autre contenu";
}

std::string powerpoint_label(std::string_view name) {
  if (name.starts_with("ppt/slides/")) return numbered("Diapositive", name);
  if (name.starts_with("ppt/notesSlides/")) return numbered("Notes de la diapositive", name);
  // The singular also matches names that contain "comments".
  if (name.find("comment") != std::string_view::npos) return "Commentaires";
  if (name.find("slideMaster") != std::string_view::npos ||
      name.find("slideLayout") != std::string_view::npos) {
    return "Masques des diapositives";
  }
  return "Autre contenu";
}

std::string sheet_name(const OfficePackage& package, std::uint64_t part) {
  for (const SheetInfo& sheet : package.sheets) {
    // A sheet without a part holds an empty optional, which equals no number, so it is passed
    // over.
    if (sheet.part == part) return sheet.name;
  }
  return {};
}

std::string cell_place(const OfficePackage& package, std::uint64_t part, std::string_view cell) {
  return "feuille « " + sheet_name(package, part) + " », cellule " + std::string(cell);
}

// The first cell of a sheet that shows paragraph k, a shared string.
std::optional<std::string> shared_string_place(const OfficePackage& package, std::size_t k) {
  // The index is built anew and the sheets are scanned on each call, so asking for the places of
  // many shared strings costs a full pass each time.
  const CellTextIndex index = read_shared_strings(package.parts, package.paragraphs);
  for (const SheetInfo& sheet : package.sheets) {
    if (!sheet.part) continue;
    for (const CellRecord& cell : sheet_cells(package.parts[*sheet.part].events)) {
      if (string_cell_paragraph(cell, *sheet.part, index, package.paragraphs) == k) {
        return cell_place(package, *sheet.part, cell.reference);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string block_place(const OfficeDocument& document, std::size_t block) {
  if (document.text_file()) return "ligne " + std::to_string(block + 1);
  const OfficePackage& package = *document.package();
  // Blocks past the paragraphs are sheet names: with 10 paragraphs, block 9 is the last paragraph
  // and block 10 the first sheet name.
  if (block >= package.paragraphs.size()) return "nom d'onglet";
  const Paragraph& paragraph = package.paragraphs[block];
  if (paragraph.cell_ref) return cell_place(package, paragraph.part, *paragraph.cell_ref);
  if (paragraph.shared_index) {
    // A shared string that no cell shows has no place in a sheet, so it falls through to the
    // paragraph's label.
    if (std::optional<std::string> place = shared_string_place(package, block)) return *place;
  }
  return paragraph.label;
}

std::string part_label(document::DocumentKind kind, std::string_view member_name) {
  switch (kind) {
    case document::DocumentKind::word:
      return word_label(member_name);
    case document::DocumentKind::excel:
      return excel_label(member_name);
    case document::DocumentKind::powerpoint:
      return powerpoint_label(member_name);
    case document::DocumentKind::text:
    case document::DocumentKind::delimited:
      break;
  }
  // Text and delimited files have no member parts, hence the empty label.
  return {};
}

std::vector<document::TextBlock> document_blocks(const OfficeDocument& document) {
  std::vector<document::TextBlock> blocks;
  auto add = [&blocks](std::string label, std::string text) {
    // The id is the size before the block is added, so it equals the block's position, which is
    // what block_place expects.
    blocks.push_back(document::TextBlock{static_cast<std::uint32_t>(blocks.size()),
                                         std::move(label), std::move(text)});
  };
  if (const TextFile* file = document.text_file()) {
    for (const std::string& line : file->lines) add({}, line);
    return blocks;
  }
  const OfficePackage& package = *document.package();
  for (const Paragraph& paragraph : package.paragraphs) add(paragraph.label, paragraph.text());
  for (const SheetInfo& sheet : package.sheets) add(std::string(sheet_names_label), sheet.name);
  return blocks;
}

}  // namespace zephane::office
