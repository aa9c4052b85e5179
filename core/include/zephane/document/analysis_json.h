#pragma once

// The JSON form in which the interface receives an analysis and its parts: compact,
// members in declared order, every member present, `null` for an absent optional
// (except in a sheet's cells, which leave out their absent `block`, `start` and `end`),
// 32-bit floats in their shortest round-trip form and `null` when not finite, integers
// in decimal, a category as its key.
//
// The texts are final: a caller that embeds one in a larger answer must insert it as
// JSON text, never parse it into doubles and write it again, which would lengthen the
// floats. All functions are pure and may run on any thread.

#include <span>
#include <string>

#include "zephane/doctypes/classification.h"
#include "zephane/document/analysis.h"
#include "zephane/document/sheet_view.h"
#include "zephane/document/text_block.h"

namespace zephane::document {

std::string analysis_json(const Analysis& analysis);
// Appends the analysis answer to `out`, room for it reserved first, so that a long answer
// is written once and never copied as it grows.
void write_analysis(const Analysis& analysis, std::string& out);
std::string page_info_json(const PageInfo& page);
std::string detection_json(const Detection& detection);
std::string rect_json(const Rect& rect);
std::string text_block_json(const document::TextBlock& block);
std::string classification_json(const doctypes::Classification& classification);
std::string sheet_view_json(const document::SheetView& sheet);
// An array of cells as a sheet's `cells` member writes them.
std::string cell_views_json(std::span<const document::CellView> cells);

}  // namespace zephane::document
