/*
 * Picks, by member name, how one member of an Office package loses its hidden information, and
 * returns its new bytes or none. `cleaned_member` is the dispatcher: it answers with fixed content
 * or decodes the member and hands it to the helper for that kind of part. The property and
 * external link helpers edit by regular expression through `replace_matches`, while titles and
 * ordinary relationships go through XML events, so that whatever is not touched is copied byte for
 * byte. No state is shared beyond the compiled expressions.
 */
#include "office/writing/package_cleaning.h"

#include <algorithm>
#include <functional>

#include "office/writing/blank_thumbnail.h"
#include "office/writing/plain_replace.h"
#include "zephane/office/xml_events.h"
#include "zephane/text/regex.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using MatchReplacer = std::function<std::string(const text::RegexMatch&, std::string_view)>;

// `text` with every match replaced; unchanged when the search fails.
std::string replace_matches(const text::Regex& regex, std::string_view text,
                            const MatchReplacer& replacement) {
  const Result<std::vector<text::RegexMatch>> matches = regex.find_all(text);
  if (!matches) return std::string(text);
  std::string out;
  std::size_t start = 0;
  for (const text::RegexMatch& match : *matches) {
    // Matches must come in ascending order without overlap: a match starting before `start` would
    // make this unsigned length wrap around.
    out.append(text.substr(start, match.whole.start - start));
    out += replacement(match, text);
    start = match.whole.end;
  }
  out.append(text.substr(start));
  return out;
}

// A group that took no part in the match gives an empty string.
std::string group(const text::RegexMatch& match, std::string_view text, std::size_t n) {
  return std::string(match.group(text, n).value_or(""));
}

// Titles of the parts (sheets, named ranges, slide titles, the document's title) other
// than the sheet names, which are renamed on their own.
std::string without_titles(const std::string& app, std::span<const std::string> sheet_names) {
  const XmlTokens tokens = tokenize_xml(app);
  // Text that cannot be tokenized is returned as it came, since nothing can be located in it.
  if (tokens.error) return app;
  std::string out;
  bool in_titles = false;
  bool in_title = false;
  for (const XmlEvent& event : tokens.events) {
    const std::string_view local = event.local_name();
    if (event.kind == XmlEventKind::start_tag) {
      if (local == "TitlesOfParts") in_titles = true;
      // Only strings inside TitlesOfParts count; the same element names elsewhere, as in the
      // heading pairs, keep their text.
      if (in_titles && (local == "lpstr" || local == "lpwstr")) in_title = true;
    } else if (event.kind == XmlEventKind::end_tag) {
      if (local == "TitlesOfParts") in_titles = false;
      if (local == "lpstr" || local == "lpwstr") in_title = false;
    } else if (in_title &&
               (event.kind == XmlEventKind::text || event.kind == XmlEventKind::cdata)) {
      // Names are compared unescaped, so a sheet name holding an ampersand is still recognised. A
      // CDATA section compares as an empty string, so its content is not matched against the
      // names.
      const std::string title = event.kind == XmlEventKind::text ? xml_text_unescaped(event) : "";
      if (std::find(sheet_names.begin(), sheet_names.end(), title) == sheet_names.end()) continue;
    }
    // Only the text of a title is skipped; its tags are still written, so the number of entries
    // stays in line with the size the vector declares.
    out += event.bytes;
  }
  return out;
}

std::string clean_app_properties(const std::string& app, std::span<const std::string> sheet_names) {
  // The lazy `.*?` stops at the first closing tag, so that content between two of these elements
  // survives, and `(?s)` lets a value span lines. Being static, the expression is compiled once,
  // on the first call.
  static const text::Regex company = text::Regex::compile_fixed(
      "(?s)<(Company|Manager|HyperlinkBase)>.*?</(Company|Manager|HyperlinkBase)>");
  const std::string cleaned = replace_matches(
      company, app, [](const text::RegexMatch&, std::string_view) { return std::string(); });
  return without_titles(cleaned, sheet_names);
}

std::string clean_custom_properties(const std::string& custom) {
  static const text::Regex string_property =
      text::Regex::compile_fixed("(?s)(<vt:lpwstr>).*?(</vt:lpwstr>)");
  // Groups 1 and 2 are the tags around the value; writing them back alone empties the property but
  // keeps its name and type.
  return replace_matches(string_property, custom,
                         [](const text::RegexMatch& m, std::string_view t) {
                           return group(m, t, 1) + group(m, t, 2);
                         });
}

std::string clean_external_link_relationships(const std::string& rels) {
  static const text::Regex external_target =
      text::Regex::compile_fixed("Target=\"[^\"]*\"(\\s+TargetMode=\"External\")");
  // Group 1 is the whitespace and the TargetMode attribute, put back unchanged: `Target="a.xlsx"
  // TargetMode="External"` becomes `Target="classeur-lie.xlsx" TargetMode="External"`.
  return replace_matches(external_target, rels, [](const text::RegexMatch& m, std::string_view t) {
    return "Target=\"" + std::string(linked_workbook_target) + "\"" + group(m, t, 1);
  });
}

// The raw target with the treated values replaced; none when none occurs.
std::optional<std::string> replaced_target(std::string_view raw,
                                           std::span<const ReplacementPair> pairs) {
  std::string target(raw);
  bool occurred = false;
  for (const ReplacementPair& pair : pairs) {
    // The result goes straight into an attribute value, so the replacement is escaped here and
    // must not be escaped again by the caller.
    const std::string escaped_replacement = xml_escape(pair.replacement);
    for (const std::string& form : {pair.find, xml_escape(pair.find)}) {
      // The length is counted in characters, not bytes. The limit also keeps an empty text away
      // from `replace_every`, which needs a non-empty one.
      if (text::count_chars(form) < 4 || target.find(form) == std::string::npos) continue;
      // Each replacement works on the result of the ones before, so the order of `pairs` matters:
      // with a longer text first, a shorter one inside it cannot break it up beforehand.
      target = detail::replace_every(target, form, escaped_replacement);
      occurred = true;
    }
  }
  if (!occurred) return std::nullopt;
  return target;
}

// Only the targets of external relationships (links, attached templates) are changed.
std::optional<std::string> clean_relationships(const std::string& rels,
                                               std::span<const ReplacementPair> pairs) {
  const XmlTokens tokens = tokenize_xml(rels);
  if (tokens.error) return std::nullopt;
  std::string out;
  bool changed = false;
  for (const XmlEvent& event : tokens.events) {
    // Internal relationships point to parts of the same package; changing their targets would
    // break the links between its members.
    const bool relationship =
        (event.kind == XmlEventKind::start_tag || event.kind == XmlEventKind::empty_tag) &&
        event.local_name() == "Relationship" && xml_attr(event, "TargetMode") == "External";
    std::optional<XmlAttribute> target;
    if (relationship) {
      for (const XmlAttributeItem& item : xml_attributes(event)) {
        // Should the attribute occur more than once, the last well-formed one is kept.
        if (!item.malformed && item.attribute.key == "Target") target = item.attribute;
      }
    }
    std::optional<std::string> new_target;
    if (target) {
      if (xml_attr(event, "Type").value_or("").ends_with("/attachedTemplate")) {
        // A template's target is replaced whole, whether or not it contains a treated value.
        new_target = std::string(attached_template_target);
      } else {
        new_target = replaced_target(target->raw_value, pairs);
      }
    }
    // A target that already has its final value counts as unchanged, so cleaning a part whose
    // targets are all final gives none.
    if (!new_target || *new_target == target->raw_value) {
      out += event.bytes;
      continue;
    }
    // `raw_value` has to be a view into `event.bytes`, not a copy, for this subtraction to give
    // the position of the value inside the tag. The new value is spliced in there, and the rest of
    // the tag keeps its spacing, quotes and attribute order.
    const std::size_t offset =
        static_cast<std::size_t>(target->raw_value.data() - event.bytes.data());
    out += event.bytes.substr(0, offset);
    out += *new_target;
    out += event.bytes.substr(offset + target->raw_value.size());
    changed = true;
  }
  // None tells the caller to keep the member's own bytes rather than an identical copy.
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> cleaned_member(const ZipEntry& member,
                                          std::span<const ReplacementPair> pairs,
                                          std::span<const std::string> sheet_names) {
  const std::string& name = member.name;
  if (name == "docProps/core.xml") return std::string(empty_core_properties);
  if (name == "docProps/app.xml") {
    return clean_app_properties(text::decode_utf8_lossy(member.data), sheet_names);
  }
  if (name == "docProps/custom.xml") {
    return clean_custom_properties(text::decode_utf8_lossy(member.data));
  }
  if (name.starts_with("docProps/thumbnail")) {
    return name.ends_with(".png") ? detail::blank_png() : detail::blank_jpeg();
  }
  // This test has to come before the one for ".rels", which these names also satisfy and which
  // would replace only the treated values in the targets.
  if (name.starts_with("xl/externalLinks/_rels/")) {
    return clean_external_link_relationships(text::decode_utf8_lossy(member.data));
  }
  // The lossy decoding shows in the output only if some target changes; otherwise the original
  // bytes stay, invalid ones included.
  if (name.ends_with(".rels"))
    return clean_relationships(text::decode_utf8_lossy(member.data), pairs);
  return std::nullopt;
}

}  // namespace zephane::office
