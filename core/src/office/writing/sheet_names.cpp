/*
 * Chooses new names for the sheets whose names contain something to replace, and carries them into
 * the titles of the application properties. `sheet_renames` walks the sheets in order and records
 * each name given, so that later sheets avoid it; `sheet_rename` tries the name with its ranges
 * replaced and falls back on a neutral label from `sheet_label`. `rename_sheet_titles` then
 * applies the finished list to the text.
 */
#include "office/writing/sheet_names.h"

#include <algorithm>
#include <limits>

#include "office/writing/plain_replace.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

constexpr std::size_t max_sheet_name_chars = 31;

// Whether `name` is another sheet's name as read, or a name already given.
bool name_in_use(std::string_view name, std::size_t position, std::span<const SheetInfo> sheets,
                 std::span<const std::string> taken) {
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // The sheet's own name is left out, so it may keep it. The other old names stay reserved even
    // if their sheets are renamed too, so a new name is never another sheet's old one.
    if (i != position && same_sheet_name(sheets[i].name, name)) return true;
  }
  return std::any_of(taken.begin(), taken.end(),
                     [&](const std::string& given) { return same_sheet_name(given, name); });
}

std::string to_utf8(std::u32string_view chars) {
  std::string out;
  for (const char32_t c : chars) {
    // Brackets are not allowed in a sheet name, so a replacement such as "[NOM 1]" becomes "NOM 1"
    // instead of making the whole name invalid.
    if (c != U'[' && c != U']') text::append_utf8(out, c);
  }
  return out;
}

// The name with the ranges replaced from its end towards its start, brackets removed.
std::string replaced_name(std::string_view name, std::span<const RangeReplacement> ranges) {
  std::vector<RangeReplacement> ordered(ranges.begin(), ranges.end());
  std::stable_sort(
      ordered.begin(), ordered.end(),
      [](const RangeReplacement& a, const RangeReplacement& b) { return a.start > b.start; });
  std::u32string chars = text::decode_chars(name);
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  for (const RangeReplacement& range : ordered) {
    // Working backwards keeps the offsets of the remaining ranges valid. A range that reaches into
    // one already replaced is skipped: of 0 to 4 and 2 to 6, the second is applied, `limit`
    // becomes 2 and the first is dropped.
    if (range.end > limit || range.end > chars.size() || range.start > range.end) continue;
    chars.replace(range.start, range.end - range.start, text::decode_chars(range.text));
    limit = range.start;
  }
  return to_utf8(chars);
}

// `text` as the whole text of an element: between the ">" and the "<" around it.
std::string element_text(std::string_view text) {
  std::string between = ">";
  between += text;
  between += "<";
  return between;
}

}  // namespace

bool is_valid_sheet_name(std::string_view name) {
  const std::size_t chars = text::count_chars(name);
  // Length is in characters, so 31 accented letters pass although they take more bytes.
  return chars > 0 && chars <= max_sheet_name_chars &&
         name.find_first_of("/?*:\\[]") == std::string_view::npos && !name.starts_with('\'');
}

bool same_sheet_name(std::string_view a, std::string_view b) {
  return a == b || text::to_lower_full(a) == text::to_lower_full(b);
}

std::string sheet_label(std::size_t position, std::span<const SheetInfo> sheets,
                        std::span<const std::string> taken) {
  // Positions count from 0 and labels from 1: position 2 gives "Onglet 3", then "Onglet 3 bis" if
  // that is in use.
  std::string label = "Onglet " + std::to_string(position + 1);
  while (name_in_use(label, position, sheets, taken)) label += " bis";
  if (text::count_chars(label) <= max_sheet_name_chars) return label;
  // Reached when repeated " bis" exceeds 31 characters. Numbers start after the last sheet,
  // leaving the lower ones to the labels of other positions; the loop ends because only finitely
  // many names are in use.
  for (std::size_t number = sheets.size() + 1;; ++number) {
    label = "Onglet " + std::to_string(number);
    if (!name_in_use(label, position, sheets, taken)) return label;
  }
}

SheetRename sheet_rename(std::size_t position, std::span<const RangeReplacement> ranges,
                         std::span<const SheetInfo> sheets, document::ExportMode mode,
                         std::span<const std::string> taken) {
  // A position past the end gives an empty old name. The conditional yields a temporary string,
  // which the reference keeps alive until the function returns.
  const std::string& old_name = position < sheets.size() ? sheets[position].name : std::string();
  SheetRename rename{.old_name = old_name, .new_name = {}};
  // In any other mode the ranges are ignored and the sheet gets a label.
  if (mode == document::ExportMode::pseudonymiser) {
    const std::string replaced = replaced_name(old_name, ranges);
    const std::string candidate(text::trim_white_space(replaced));
    if (is_valid_sheet_name(candidate) && !name_in_use(candidate, position, sheets, taken)) {
      rename.new_name = candidate;
      return rename;
    }
  }
  rename.new_name = sheet_label(position, sheets, taken);
  return rename;
}

std::vector<SheetRename> sheet_renames(
    std::span<const SheetInfo> sheets,
    const std::unordered_map<std::size_t, std::vector<RangeReplacement>>& ranges_by_sheet,
    document::ExportMode mode) {
  std::vector<SheetRename> renames;
  std::vector<std::string> taken;
  for (std::size_t position = 0; position < sheets.size(); ++position) {
    const auto ranges = ranges_by_sheet.find(position);
    // A sheet without ranges is not renamed, though its name still counts as in use.
    if (ranges == ranges_by_sheet.end() || ranges->second.empty()) continue;
    renames.push_back(sheet_rename(position, ranges->second, sheets, mode, taken));
    taken.push_back(renames.back().new_name);
  }
  // `std::unique` removes only neighbouring duplicates, hence the sort; the result is therefore
  // not in sheet order.
  std::stable_sort(renames.begin(), renames.end());
  renames.erase(std::unique(renames.begin(), renames.end()), renames.end());
  return renames;
}

std::string rename_sheet_titles(std::string_view app_properties,
                                std::span<const SheetRename> renames) {
  std::string text(app_properties);
  for (const SheetRename& rename : renames) {
    const std::string new_title = element_text(xml_escape(rename.new_name));
    // The enclosing ">" and "<" limit the change to whole element texts: renaming "Paul" leaves
    // "Paul 2" alone. The second call finds names the file stores without the escapes `xml_escape`
    // would write.
    text = detail::replace_every(text, element_text(xml_escape(rename.old_name)), new_title);
    text = detail::replace_every(text, element_text(rename.old_name), new_title);
  }
  return text;
}

}  // namespace zephane::office
