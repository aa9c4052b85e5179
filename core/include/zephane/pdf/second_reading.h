#pragma once

// A page read a second way: by MuPDF's own structured-text extraction, which shares none
// of the page reader's decisions (its word gaps, wraps, regions and reading order). The
// check before an export runs the detection rules over this text to see what the first
// reading missed, and compares what it finds with the copy glyph by glyph. The caller
// holds the engine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zephane/detect/finding.h"
#include "zephane/detect/terms.h"
#include "zephane/document/analysis.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/text_layer.h"
#include "zephane/result.h"

namespace zephane::pdf {

// One glyph as the second reading places it, on the displayed page (origin at the bottom
// left), and the bytes of the reading's text it stands for.
struct ReadGlyph {
  char32_t code_point = 0;
  document::Box box{};
  std::array<float, 2> origin{};
  std::uint32_t start = 0;  // [start, end) in SecondReading::text
  std::uint32_t end = 0;
  friend bool operator==(const ReadGlyph&, const ReadGlyph&) = default;
};

struct SecondReading {
  // The page's text: a block's line joined to the one before by a space (by nothing after
  // a hyphen) where it goes on from it as a wrapped line does: one line lower, to the left
  // of its end, in the size that line ends in, its first word too long to have ended the
  // line before within the block; every other line parted from the next by an empty line. An accent
  // drawn as a glyph of its own over its letter (TeX without T1 encoding) is composed with it.
  std::string text;
  // Every glyph but white space, in the text's order; an accent composed with its letter
  // stands for the letter's bytes too.
  std::vector<ReadGlyph> glyphs;
  // The offsets in `text` where two lines of a block were joined: of the space put
  // between them, or of the second line's first byte after a hyphen.
  std::vector<std::uint32_t> line_joins;
  float page_height = 0;  // of the displayed page, in points
};

// Page `page` (from 0) read so. Error: the engine's description of the failure.
Result<SecondReading> read_page_again(const PdfDocument& document, std::size_t page);

// A page's text layer (read_page_text) and its second reading, its content run once for
// both: the same glyphs at the same places as read_page_again gives, though a line may end
// elsewhere. Error: the engine's description of the failure.
struct PageReadTwice {
  PageTextRead text;
  SecondReading again;
};
Result<PageReadTwice> read_page_twice(const PdfDocument& document, std::size_t page);

// A finding of the detection rules in a page's second reading, with the glyphs of its
// letters and digits in the text's order.
struct SecondFinding {
  std::uint16_t page = 0;
  float page_height = 0;
  detect::Finding finding;  // over the page's SecondReading::text
  std::vector<ReadGlyph> glyphs;
};

// Which findings to keep, which it may change; called on several threads at once.
using SecondFindingFilter = std::function<bool(SecondFinding&)>;

// What the second reading of a document finds: the findings kept, in page order, and the
// pages that could not be read so, each with the engine's description of its failure.
struct SecondFindings {
  std::vector<SecondFinding> kept;
  std::vector<std::pair<std::uint16_t, std::string>> unread;
};

// Every page of the PDF `bytes` read again and searched by detect with `terms`, the
// document's effective terms, up to the first page after the first that cannot be loaded
// (which a copy leaves out with those after it). A block's lines joined where one goes on
// from the other make a value that wraps in a cell one text; a finding that runs onto a line it
// does not take whole is searched for again in its block up to that line's start, since only a
// wrap, not the words of the next line, goes on with it. The pages are read on worker threads, each
// with an engine alike `model`, which another thread may use meanwhile. Error: the bytes cannot be
// opened (open_pdf_bytes' messages).
Result<SecondFindings> find_in_second_reading(const PdfEngine& model, std::string_view bytes,
                                              const detect::TermsList& terms,
                                              const SecondFindingFilter& keep);

// Where a finding over `reading`'s text that runs onto a line it does not take whole must
// end: the start of that line (the join before it). None when it takes whole every line it
// runs onto. Pure.
std::optional<std::uint64_t> line_cut(const SecondReading& reading, std::uint64_t start,
                                      std::uint64_t end);

}  // namespace zephane::pdf
