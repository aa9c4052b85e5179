#pragma once

// Reading one stream out of a compound file, the container of legacy Office documents.

#include <initializer_list>
#include <string>
#include <string_view>

#include "zephane/result.h"

namespace zephane::office {

// Descriptions of the faults of a legacy Excel file, for the conversion's messages.
inline constexpr std::string_view not_legacy_excel_description =
    "ce n'est pas un fichier Excel 97-2003";
inline constexpr std::string_view damaged_file_description = "structure du fichier endommagée";
inline constexpr std::string_view no_workbook_stream_description =
    "aucune feuille de calcul dans le fichier";

// Whether `bytes` starts with the compound-file signature.
bool is_compound_file(std::string_view bytes);

// The content of the first stream whose name equals one of `names` (compared without
// regard to ASCII case), or a French description of why it cannot be read.
Result<std::string> read_compound_stream(std::string_view bytes,
                                         std::initializer_list<std::string_view> names);

// A new, plain compound file holding `stream` alone under the name `name` (ASCII): a
// container that other readers can be given in place of a damaged or hostile original.
// The stream is padded with zero bytes to at least 4096, so that it is stored in
// regular sectors.
std::string write_compound_file(std::string_view name, std::string_view stream);

}  // namespace zephane::office
