#pragma once

// Text blocks: the units of an Office or text document that the detection engine
// analyses and the interface shows with a label saying where the text comes from.
//
// The numbering is a contract: block k is paragraph k (or line k of a text file) for
// every k below the number of paragraphs (or lines), and block P + j, P being the number
// of paragraphs, is the name of sheet j.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/document/document_kind.h"
#include "zephane/document/text_block.h"
#include "zephane/office/office_document.h"

namespace zephane::office {

// The label of the blocks of sheet names.
inline constexpr std::string_view sheet_names_label = "Noms des onglets";
// The label of the paragraphs of an Excel print header or footer.
inline constexpr std::string_view print_header_label = "En-têtes et pieds de page d'impression";

// The blocks of a document of either form, block k having the index k. Pure.
std::vector<document::TextBlock> document_blocks(const OfficeDocument& document);

// Where block k stands, as a user finds it: "feuille « Clients », cellule B3" for a
// workbook's cell (a shared string: the first cell that shows it), "nom d'onglet" for a
// sheet's name, "ligne 12" in a text file, else the block's label ("En-tête",
// "Diapositive 2"). Pure.
std::string block_place(const OfficeDocument& document, std::size_t block);

// The label of a member of a package of `kind` ("Document", "En-tête", "Feuille 3",
// "Diapositive 7", …); empty for the text kinds. Pure.
std::string part_label(document::DocumentKind kind, std::string_view member_name);

}  // namespace zephane::office
