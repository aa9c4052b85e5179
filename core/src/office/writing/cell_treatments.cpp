/*
 * Turns whole-cell treatments into new cell contents and, where possible, into edits of the shared
 * strings behind them. apply_cell_replacements must run first: the `contents` it fills and the
 * list it returns tell rewrite_fully_treated_shared_strings which users of a string are treated.
 * `contents` and `new_texts` are indexed by package part, so both need an entry for every part.
 */
#include "office/writing/cell_treatments.h"

#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "office/reading/workbook.h"
#include "office/writing/paragraph_runs.h"
#include "zephane/text/unicode.h"

namespace zephane::office::detail {
namespace {

// A plain unsigned decimal number: an optional "+", then digits only, within 64 bits.
std::optional<std::uint64_t> unsigned_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. With
    // 1844674407370955161 read so far, a next digit 5 gives exactly the 64-bit maximum and passes,
    // while 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A cell that shows a shared string, and where it is.
struct SharedStringUser {
  std::uint64_t part = 0;
  std::optional<std::string> reference;
  std::uint64_t string = 0;
};

// Every cell of every worksheet that shows a shared string, those without a reference too.
std::vector<SharedStringUser> shared_string_users(std::span<const XmlPart> parts) {
  std::vector<SharedStringUser> users;
  for (std::uint64_t part = 0; part < parts.size(); ++part) {
    if (!parts[part].name.starts_with("xl/worksheets/")) continue;
    // The state starts anew for each part, so nothing from one worksheet leaks into the next.
    std::optional<SharedStringUser> cell;
    bool shared = false;
    bool in_value = false;
    std::string value;
    for (const XmlEvent& event : parts[part].events) {
      const std::string_view local = event.local_name();
      if (event.kind == XmlEventKind::start_tag && local == "c") {
        cell = SharedStringUser{.part = part, .reference = xml_attr(event, "r"), .string = 0};
        shared = xml_attr(event, "t") == "s";
        value.clear();
      } else if (event.kind == XmlEventKind::start_tag && local == "v") {
        in_value = true;
      } else if (event.kind == XmlEventKind::end_tag && local == "v") {
        in_value = false;
      } else if (event.kind == XmlEventKind::text && in_value && cell) {
        // Appends rather than assigns, because the value may arrive in several text events.
        value += xml_text_unescaped(event);
      } else if (event.kind == XmlEventKind::end_tag && local == "c" && cell) {
        // The cell is judged at its end tag, once its value is complete. A cell without a value
        // leaves the text empty, which is no number, so it is not listed.
        if (const auto index = unsigned_number(text::trim_white_space(value)); shared && index) {
          cell->string = *index;
          users.push_back(*cell);
        }
        cell.reset();
      }
    }
  }
  return users;
}

// A user without a reference counts as untreated, which keeps its string from being rewritten.
bool is_treated(const SharedStringUser& user, const std::vector<CellContents>& contents) {
  return user.reference && contents[user.part].contains(*user.reference);
}

}  // namespace

std::vector<TreatedCell> apply_cell_replacements(const OfficePackage& package,
                                                 std::span<const CellReplacement> cells,
                                                 std::vector<CellContents>& contents,
                                                 std::vector<ReplacementPair>& pairs) {
  std::vector<TreatedCell> treated;
  for (const CellReplacement& cell : cells) {
    // Splits "0!B3" into sheet position 0 and reference "B3".
    const std::size_t bang = cell.cell.find('!');
    if (bang == std::string::npos) continue;
    const auto position = unsigned_number(std::string_view(cell.cell).substr(0, bang));
    if (!position || *position >= package.sheets.size()) continue;
    const std::optional<std::uint64_t> part = package.sheets[*position].part;
    if (!part || *part >= package.parts.size()) continue;
    const std::string reference = cell.cell.substr(bang + 1);
    // The displayed text comes from the unchanged package, not from `contents`, so two treatments
    // of one cell both pair its original text with their own replacement. A cell without displayed
    // text adds no pair but still gets its new content.
    if (const auto shown =
            sheet_cell_text(package.entries, package.parts, package.paragraphs, *part, reference)) {
      pairs.push_back(ReplacementPair{.find = std::string(text::trim_white_space(shown->text)),
                                      .replacement = cell.text});
    }
    contents[*part].insert_or_assign(
        reference, CellContent{.kind = CellContent::Kind::text, .text = cell.text});
    treated.push_back(TreatedCell{.part = *part, .reference = reference});
  }
  return treated;
}

void rewrite_fully_treated_shared_strings(const OfficePackage& package,
                                          std::span<const TreatedCell> treated,
                                          const std::vector<CellContents>& contents,
                                          std::vector<NewTexts>& new_texts) {
  if (treated.empty()) return;
  const std::vector<SharedStringUser> users = shared_string_users(package.parts);
  std::map<std::pair<std::uint64_t, std::string>, std::uint64_t> string_of_cell;
  std::unordered_map<std::uint64_t, bool> all_users_treated;
  for (const SharedStringUser& user : users) {
    if (user.reference) string_of_cell.emplace(std::pair(user.part, *user.reference), user.string);
    const auto [entry, inserted] = all_users_treated.emplace(user.string, true);
    // Starts as true and stays false after the first untreated user. If string 4 is shown by
    // treated A1 and untreated B2, it goes from true to false, whatever the order.
    entry->second = entry->second && is_treated(user, contents);
  }
  const CellTextIndex index = read_shared_strings(package.parts, package.paragraphs);
  std::unordered_set<std::uint64_t> rewritten;
  for (const TreatedCell& cell : treated) {
    const auto string = string_of_cell.find(std::pair(cell.part, cell.reference));
    // The order of the tests matters: the lookup in `all_users_treated` needs a found string, and
    // the insertion comes last so that it marks only strings that qualify. A failed insertion
    // means an earlier treated cell already supplied the text, as when A1 and B1 share one string.
    if (string == string_of_cell.end() || !all_users_treated.at(string->second) ||
        !rewritten.insert(string->second).second) {
      continue;
    }
    const auto paragraph = index.by_shared_index.find(string->second);
    if (paragraph == index.by_shared_index.end()) continue;
    const Paragraph& shared = package.paragraphs[paragraph->second];
    // The range covers the whole string in characters, not bytes. Its text is read from
    // `contents`, so a cell treated twice supplies its last text.
    const RangeReplacement whole{.start = 0,
                                 .end = text::count_chars(shared.text()),
                                 .text = contents[cell.part].at(cell.reference).text};
    // The edit goes to the part that holds the shared string's paragraph, not to the worksheet of
    // the treated cell.
    rewrite_paragraph_runs(shared.runs, std::span(&whole, 1), new_texts[shared.part]);
  }
}

}  // namespace zephane::office::detail
