#pragma once

// The second reading's findings compared with the copy glyph by glyph, and the problems
// they make.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/export/verification.h"
#include "zephane/pdf/second_reading.h"

namespace zephane::exporting {

// The glyphs that the second reading of a copy's page finds, looked up by place.
class DrawnGlyphs {
 public:
  explicit DrawnGlyphs(const pdf::SecondReading& copy);
  // Whether the copy draws the same character where the source drew `glyph`.
  bool draws(const pdf::ReadGlyph& glyph) const;

 private:
  std::vector<pdf::ReadGlyph> by_x_;  // in the order of their origins' x
};

// The finding as a value left readable, when one of its glyphs is still drawn in the copy.
// None when the export removed or covered them all. Pure.
std::optional<UntreatedValue> untreated_in(const pdf::SecondFinding& finding,
                                           const DrawnGlyphs& copy);

// The finding as a value left readable, on a page the export left as it was. Pure.
UntreatedValue untreated_whole(const pdf::SecondFinding& finding);

// "« Maëlle Le Roux » (page 2) n'est pas traité : une seconde lecture de la page le
// trouve." Pure.
std::string untreated_problem(const UntreatedValue& value);

// The problem of a page that could not be read a second time, with the engine's cause
// when there is one. Pure.
std::string unread_again_problem(std::uint16_t page, std::string_view cause);

}  // namespace zephane::exporting
