/*
 * Builds the sheets of an OpenDocument spreadsheet from the flat list of XML events of its
 * content. ContentReader is a state machine: take routes an event to the open cell if there is
 * one, else to the styles, the spreadsheet element or the current table. A finished cell goes into
 * row_cells_, and a finished row is copied from there into the current sheet as many times as it
 * repeats. Cells and their text are charged to one CellBudget before the copies are made. A sheet
 * is marked hidden from styles met earlier in the content.
 */
#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string>

#include "office/reading/ods_reader.h"
#include "office/reading/reading_limits.h"
#include "zephane/office/xml_events.h"

namespace zephane::office {

namespace {

// Repeat counts beyond any grid are capped so that positions never overflow.
constexpr std::uint64_t max_repeat = std::uint64_t{1} << 40;

// A count that is missing, zero, malformed or too large for 64 bits is read as 1, so the result
// lies between 1 and max_repeat. finish_row relies on it never being 0 when it subtracts 1.
std::uint64_t repeat_count(const XmlEvent& tag, std::string_view attribute) {
  const auto text = xml_attr(tag, attribute);
  if (!text) return 1;
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
  if (error != std::errc() || end != text->data() + text->size() || count == 0) return 1;
  return std::min(count, max_repeat);
}

// The attributes of a cell and the text of its paragraphs.
struct CellContent {
  std::optional<std::string> value_type;
  std::optional<std::string> calc_type;
  std::optional<std::string> value;
  std::optional<std::string> date_value;
  std::optional<std::string> time_value;
  std::optional<std::string> boolean_value;
  std::optional<std::string> string_value;
  std::uint64_t repeat = 1;
  std::string text;
  bool has_paragraph = false;
};

CellContent cell_content(const XmlEvent& tag) {
  return {xml_attr(tag, "value-type"),
          xml_attr(tag, "calcext:value-type"),
          xml_attr(tag, "value"),
          xml_attr(tag, "date-value"),
          xml_attr(tag, "time-value"),
          xml_attr(tag, "boolean-value"),
          xml_attr(tag, "string-value"),
          repeat_count(tag, "number-columns-repeated"),
          {},
          false};
}

// The typed value of a cell, or none for an empty one.
std::optional<WorkbookValue> cell_value(CellContent&& cell) {
  const std::string type = cell.value_type.value_or("");
  if (type == "float" || type == "percentage" || type == "currency") {
    double number = 0;
    const std::string& text = cell.value.value_or("");
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number: "12abc" stops before its end, so the cell falls through to
    // its paragraph text instead.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size()) return number;
  } else if (type == "date" && cell.date_value) {
    return IsoDateText{std::move(*cell.date_value)};
  } else if (type == "time" && cell.time_value) {
    return std::move(*cell.time_value);
  } else if (type == "boolean" && cell.boolean_value) {
    return *cell.boolean_value == "true";
  } else if (type == "string" && cell.string_value && cell.calc_type != "error") {
    return std::move(*cell.string_value);
  }
  // Only a cell with neither a type nor a paragraph is empty; a typed one without content gives an
  // empty string.
  if (type.empty() && !cell.has_paragraph) return std::nullopt;
  return std::move(cell.text);
}

class ContentReader {
 public:
  Result<std::vector<WorkbookSheet>> read(std::string_view content_xml) {
    if (xml_event_bound(content_xml) > max_document_items) {
      return fail(std::string(workbook_too_large_message));
    }
    const XmlTokens tokens = tokenize_xml(content_xml);
    for (const XmlEvent& event : tokens.events) {
      if (auto step = take(event); !step) return fail(step.error());
    }
    // Reported after the events before the fault have been taken, since in_table_ and the last
    // sheet then tell where it lies.
    if (tokens.error) return fail(sheet_failure(*tokens.error));
    return std::move(sheets_);
  }

 private:
  // A fault inside a sheet names the sheet; anywhere else the whole workbook is unreadable.
  std::string sheet_failure(std::string_view description) const {
    if (in_table_) return unreadable_sheet_message(sheets_.back().name, description);
    return unreadable_workbook_message(description);
  }

  // Fails with the conversion's message.
  Result<void> take(const XmlEvent& event) {
    const bool start = event.kind == XmlEventKind::start_tag;
    const bool empty = event.kind == XmlEventKind::empty_tag;
    const bool end = event.kind == XmlEventKind::end_tag;
    const std::string_view name = event.local_name();
    // While a cell is open its events stop here and do not touch table_depth_. A cell holding one
    // p goes to depth 1 at its start and back to 0 at its end; the next end tag, met at 0, closes
    // the cell.
    if (cell_) {
      if (start) ++cell_depth_;
      if (end && cell_depth_ == 0) return finish_cell();
      if (end) --cell_depth_;
      take_cell_text(event, start, empty, end, name);
      return {};
    }
    if (name == "style" && (start || empty)) {
      // A style of another family clears the name, so that its properties cannot hide a table.
      style_name_ = xml_attr(event, "family") == "table" ? xml_attr(event, "name") : std::nullopt;
    } else if (name == "table-properties" && (start || empty) && style_name_) {
      if (xml_attr(event, "display") == "false") hidden_styles_.insert(*style_name_);
    } else if (name == "spreadsheet" && (start || end)) {
      in_spreadsheet_ = start;
    } else if (name == "table" && (start || empty) && in_spreadsheet_ && !in_table_) {
      start_table(event);
      in_table_ = start;
    } else if (name == "table" && end && in_table_ && table_depth_ == 0) {
      // A table nested in the sheet raises table_depth_, so its end tag does not end the sheet.
      in_table_ = false;
    } else if (in_table_) {
      return take_table_event(event, start, empty, end, name);
    }
    return {};
  }

  void start_table(const XmlEvent& tag) {
    table_depth_ = 0;
    row_ = 0;
    const auto style = xml_attr(tag, "style-name");
    sheets_.push_back(
        {xml_attr(tag, "name").value_or(""), style && hidden_styles_.contains(*style), {}});
  }

  Result<void> take_table_event(const XmlEvent& event, bool start, bool empty, bool end,
                                std::string_view name) {
    // Start and end tags must balance here: rows are left out on both sides, and the end of a cell
    // never arrives because take handles it.
    if (start && name != "table-row" && name != "table-cell" && name != "covered-table-cell") {
      ++table_depth_;
    } else if (end && name != "table-row") {
      --table_depth_;
    }
    if (name == "table-row" && (start || empty)) {
      row_repeat_ = repeat_count(event, "number-rows-repeated");
      column_ = 0;
      row_cells_.clear();
      if (empty) row_ += row_repeat_;
    } else if (name == "table-row" && end) {
      return finish_row();
    } else if ((name == "table-cell" || name == "covered-table-cell") && (start || empty)) {
      cell_ = cell_content(event);
      cell_depth_ = 0;
      if (empty) return finish_cell();
    }
    return {};
  }

  void take_cell_text(const XmlEvent& event, bool start, bool empty, bool end,
                      std::string_view name) {
    // The start tag has already raised the depth to 1, and the end tag has lowered it to 0. A p
    // deeper down, as in an annotation of the cell, opens no paragraph. Paragraphs are joined by
    // line feeds: "a", an empty one and "b" give "a", two line feeds, "b".
    if (name == "p" && cell_depth_ == 1 && start) {
      if (cell_->has_paragraph) cell_->text += '\n';
      cell_->has_paragraph = true;
      in_paragraph_ = true;
    } else if (name == "p" && cell_depth_ == 0 && empty) {
      if (cell_->has_paragraph) cell_->text += '\n';
      cell_->has_paragraph = true;
    } else if (name == "p" && cell_depth_ == 0 && end) {
      in_paragraph_ = false;
    } else if (!in_paragraph_) {
      return;
    } else if (event.kind == XmlEventKind::text) {
      cell_->text += xml_text_unescaped(event);
    } else if (event.kind == XmlEventKind::cdata && event.bytes.size() >= 12) {
      // The 9 bytes of the opening mark and the 3 of the closing one are cut off: 14 bytes leave 2
      // of text.
      cell_->text += event.bytes.substr(9, event.bytes.size() - 12);
    } else if (name == "s" && (start || empty)) {
      // At most 1024 spaces are added, whatever count is declared, because this text is not yet
      // charged to the budget.
      cell_->text.append(std::min<std::uint64_t>(repeat_count(event, "c"), 1024), ' ');
    } else if (name == "tab" && (start || empty)) {
      cell_->text += '\t';
    } else if (name == "line-break" && (start || empty)) {
      cell_->text += '\n';
    }
  }

  Result<void> finish_cell() {
    const std::uint64_t repeat = cell_->repeat;
    auto value = cell_value(std::move(*cell_));
    cell_.reset();
    in_paragraph_ = false;
    if (value) {
      // Checked only for cells with a value: a run of empty cells may pass the edge of the grid.
      // The check also bounds repeat before it is multiplied.
      if (column_ + repeat > xlsx_column_count)
        return fail(sheet_failure(outside_grid_description));
      if (!budget_.take(repeat, repeat * text_bytes(*value))) {
        return fail(std::string(workbook_too_large_message));
      }
      for (std::uint64_t i = 0; i < repeat; ++i) {
        // Row 0 is a placeholder; finish_row writes the real row.
        row_cells_.push_back({0, static_cast<std::uint32_t>(column_ + i), *value});
      }
    }
    column_ += repeat;
    return {};
  }

  Result<void> finish_row() {
    if (!row_cells_.empty()) {
      if (row_ + row_repeat_ > xlsx_row_count) return fail(sheet_failure(outside_grid_description));
      // The cells of the first copy are counted already.
      std::uint64_t row_text = 0;
      for (const WorkbookCell& cell : row_cells_) row_text += text_bytes(cell.value);
      // A row of 2 cells repeated 3 times takes 2 x 2 = 4 more cells here, 6 in all.
      if (!budget_.take(row_cells_.size() * (row_repeat_ - 1), row_text * (row_repeat_ - 1))) {
        return fail(std::string(workbook_too_large_message));
      }
      std::vector<WorkbookCell>& cells = sheets_.back().cells;
      for (std::uint64_t i = 0; i < row_repeat_; ++i) {
        for (const WorkbookCell& cell : row_cells_) {
          cells.push_back({static_cast<std::uint32_t>(row_ + i), cell.column, cell.value});
        }
      }
    }
    row_ += row_repeat_;
    row_cells_.clear();
    return {};
  }

  std::vector<WorkbookSheet> sheets_;
  std::set<std::string, std::less<>> hidden_styles_;
  std::optional<std::string> style_name_;
  bool in_spreadsheet_ = false;
  bool in_table_ = false;
  int table_depth_ = 0;  // open elements of the table other than rows and cells
  std::uint64_t row_ = 0;
  std::uint64_t row_repeat_ = 1;
  std::uint64_t column_ = 0;
  std::vector<WorkbookCell> row_cells_;
  std::optional<CellContent> cell_;
  int cell_depth_ = 0;  // open elements inside the current cell
  bool in_paragraph_ = false;
  CellBudget budget_;
};

}  // namespace

Result<std::vector<WorkbookSheet>> read_ods_content(std::string_view content_xml) {
  return ContentReader().read(content_xml);
}

}  // namespace zephane::office
