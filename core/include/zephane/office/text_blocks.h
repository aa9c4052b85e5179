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

#include "zephane/office/document_kind.h"
#include "zephane/office/office_document.h"

namespace zephane::office {

struct TextBlock {
  std::uint32_t index = 0;  // position in the document's list of blocks
  std::string label;        // empty for a line of a text file
  std::string text;
  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

// The label of the blocks of sheet names.
inline constexpr std::string_view sheet_names_label = "Noms des onglets";
// The label of the paragraphs of an Excel print header or footer.
inline constexpr std::string_view print_header_label = "En-têtes et pieds de page d'impression";

// The blocks of a document of either form, block k having the index k. Pure.
std::vector<TextBlock> document_blocks(const OfficeDocument& document);

// The label of a member of a package of `kind` ("Document", "En-tête", "Feuille 3",
// "Diapositive 7", …); empty for the text kinds. Pure.
std::string part_label(DocumentKind kind, std::string_view member_name);

}  // namespace zephane::office
