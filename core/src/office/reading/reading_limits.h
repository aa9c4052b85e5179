#pragma once

// What reading one Office or text document may make the program hold beyond the file's
// own bytes. The bounds are checked before the memory is taken, so that a small file that
// expands hugely is refused at once instead of filling the machine.

#include <cstdint>
#include <string_view>

namespace zephane::office {

inline constexpr std::string_view too_large_document_message =
    "Document trop volumineux ou trop répétitif pour être analysé.";

// The XML events of all parsed parts of a package.
inline constexpr std::uint64_t max_document_items = 32'000'000;

// The lines of a text file, each held with its ending.
inline constexpr std::uint64_t max_text_lines = 8'000'000;

// The texts that the cells of a workbook show, a shared string counted once for each cell
// that shows it.
inline constexpr std::uint64_t max_cell_text_bytes = std::uint64_t{256} << 20;

// At least as many as the events that tokenizing `xml` gives: two for each "<", and one.
std::uint64_t xml_event_bound(std::string_view xml);

}  // namespace zephane::office
