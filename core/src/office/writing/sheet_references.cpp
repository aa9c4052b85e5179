/*
 * Carries sheet renames into formulas and into attributes that point at a sheet. Each rename is
 * first turned into a step holding its quoted forms and, where the old name allows it, a compiled
 * expression for the unquoted form. A text then passes through the steps in order, each working on
 * the output of the one before, while an attribute is first sorted by element and key into a plain
 * name or a reference. The two free functions build a renamer for a single call. The steps point
 * into the caller's renames, so that span must outlive the renamer.
 */
#include "office/writing/sheet_references.h"

#include "office/writing/plain_replace.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace detail {
namespace {

// Formula syntax doubles an apostrophe inside a quoted name, so L'été gives 'L''été'!.
std::string quoted_reference(std::string_view name) {
  std::string quoted = "'";
  quoted += replace_every(name, "'", "''");
  quoted += "'!";
  return quoted;
}

// Only such names may stand unquoted before "!" in a formula. An empty name never does.
bool may_stand_unquoted(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size();) {
    const text::DecodedChar c = text::decode_at(name, i);
    if (!text::is_alphanumeric(c.code_point) && c.code_point != '.' && c.code_point != '_') {
      return false;
    }
    i += c.length;
  }
  return true;
}

enum class SheetAttribute { none, exact, reference };

// The keys `sheet` and `location` count on every element, but `name` and `ref` only on the
// elements given here, as other elements use them for other things.
SheetAttribute sheet_attribute_kind(std::string_view element, std::string_view key) {
  const std::string_view local = local_name_of(key);
  if (local == "sheet") return SheetAttribute::exact;
  if (local == "location") return SheetAttribute::reference;
  if (element == "sheet" && local == "name") return SheetAttribute::exact;
  if (element == "worksheetSource" && local == "ref") return SheetAttribute::reference;
  return SheetAttribute::none;
}

}  // namespace

SheetReferenceRenamer::SheetReferenceRenamer(std::span<const SheetRename> renames) {
  for (const SheetRename& rename : renames) {
    Step step{.rename = &rename,
              .quoted_old = quoted_reference(rename.old_name),
              .quoted_new = quoted_reference(rename.new_name),
              .unquoted = std::nullopt};
    if (may_stand_unquoted(rename.old_name)) {
      // Group 1 takes the character before the name: Bilan! is found in "+Bilan!A1" but not in
      // "GrandBilan!A1". If the expression does not compile, the step still renames the quoted
      // form.
      Result<text::Regex> regex =
          text::Regex::compile("(^|[^\\w.'])" + text::escape_regex(rename.old_name) + "!");
      if (regex) step.unquoted = std::move(*regex);
    }
    steps_.push_back(std::move(step));
  }
}

std::string SheetReferenceRenamer::rename_references(std::string_view text) const {
  std::string current(text);
  for (const Step& step : steps_) {
    current = replace_every(current, step.quoted_old, step.quoted_new);
    if (!step.unquoted) continue;
    Result<std::vector<text::RegexMatch>> matches = step.unquoted->find_all(current);
    if (!matches || matches->empty()) continue;
    std::string out;
    std::size_t start = 0;
    for (const text::RegexMatch& match : *matches) {
      out.append(current, start, match.whole.start - start);
      // The match includes the character before the name, so it is put back: "+Bilan!A1" becomes
      // "+'Total'!A1" when Bilan is renamed Total.
      out.append(match.group(current, 1).value_or(""));
      out.append(step.quoted_new);
      start = match.whole.end;
    }
    out.append(current, start);
    current = std::move(out);
  }
  return current;
}

// Compares the whole value, letter case included; the first rename that fits wins.
std::optional<std::string> SheetReferenceRenamer::exact_rename(std::string_view value) const {
  for (const Step& step : steps_) {
    if (step.rename->old_name == value) return step.rename->new_name;
  }
  return std::nullopt;
}

std::optional<std::string> SheetReferenceRenamer::attribute_value(std::string_view element,
                                                                  std::string_view key,
                                                                  std::string_view value) const {
  if (steps_.empty()) return std::nullopt;
  switch (sheet_attribute_kind(element, key)) {
    case SheetAttribute::exact:
      return exact_rename(value);
    case SheetAttribute::reference: {
      std::string renamed = rename_references(value);
      // An unchanged reference is reported as none, which lets the caller keep the attribute as it
      // was written.
      if (renamed == value) return std::nullopt;
      return renamed;
    }
    case SheetAttribute::none:
      break;
  }
  return std::nullopt;
}

}  // namespace detail

std::string rename_sheet_references(std::string_view text,
                                    std::span<const SheetRename> sheet_renames) {
  return detail::SheetReferenceRenamer(sheet_renames).rename_references(text);
}

std::optional<std::string> sheet_attribute_value(std::span<const SheetRename> sheet_renames,
                                                 std::string_view element, std::string_view key,
                                                 std::string_view value) {
  return detail::SheetReferenceRenamer(sheet_renames).attribute_value(element, key, value);
}

}  // namespace zephane::office
