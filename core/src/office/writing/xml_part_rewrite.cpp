/*
 * Writes an XML part out again by passing its events, in order, through a small state machine.
 * Start tags set the state (inside an author, a formula, a value, a cell being converted or
 * dropped), texts are rewritten according to it, and end tags clear it. A tag is rebuilt from its
 * attributes only when one of them changes; otherwise its stored bytes are copied. Formulas and
 * attributes get the sheet renames through one shared renamer, and cached values, filter criteria
 * and string constants go through the whole-word replacement at the end.
 */
#include "office/writing/xml_part_rewrite.h"

#include "office/writing/sheet_references.h"
#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using detail::SheetReferenceRenamer;

bool is_formula_element(std::string_view local) {
  return local == "f" || local == "formula" || local == "formula1" || local == "formula2" ||
         local == "definedName";
}

bool is_run_text_element(std::string_view local) {
  return local == "t" || local == "delText" || local == "instrText";
}

// What the name of a part switches on.
struct PartClasses {
  bool comment_authors = false;       // attribute `name` is personal
  bool presentation_authors = false;  // the same, in the newer list of comment authors
  bool persons = false;               // attribute `displayName` is personal
  bool pivot_cache = false;           // `v` attributes through the pattern; refresh on load
  bool cached_values = false;         // `v` element texts through the pattern

  explicit PartClasses(std::string_view name)
      : comment_authors(name.ends_with("commentAuthors.xml")),
        presentation_authors(name == "ppt/authors.xml"),
        persons(name.starts_with("xl/persons/")),
        pivot_cache(name.starts_with("xl/pivotCache/")),
        // Charts of every kind of package keep a cache of the values they show.
        cached_values(name.starts_with("xl/charts/") || name.starts_with("xl/externalLinks/") ||
                      name.starts_with("word/charts/") || name.starts_with("ppt/charts/")) {}
};

// Works on decoded characters, since a white-space character may take several bytes in UTF-8. An
// empty text has no character to decode and needs no marking.
bool begins_or_ends_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  const char32_t first = text::decode_at(text, 0).code_point;
  const char32_t last =
      text::decode_at(text, text::previous_boundary(text, text.size())).code_point;
  return text::is_white_space(first) || text::is_white_space(last);
}

// An attribute that stays as it stood, written between double quotes.
std::string double_quoted_raw(const XmlAttribute& attribute) {
  // Only a value that stood between apostrophes can hold a bare double quote: 'a"b' becomes
  // a&quot;b. The rest is still in its escaped form, so escaping it again would turn &amp; into
  // &amp;amp;.
  if (attribute.quote == '"' || attribute.raw_value.find('"') == std::string_view::npos) {
    return std::string(attribute.raw_value);
  }
  std::string out;
  for (const char c : attribute.raw_value) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// The elements around the text of an inline-string cell, named with the cell's prefix.
std::string inline_string_start(std::string_view prefix) {
  // The `xml:space` mark keeps spaces at either end of the text, which a reader could otherwise
  // drop.
  const std::string p(prefix);
  return "<" + p + "is><" + p + "t xml:space=\"preserve\">";
}

std::string inline_string_end(std::string_view prefix) {
  const std::string p(prefix);
  return "</" + p + "t></" + p + "is>";
}

// The value must already be escaped for use between double quotes; nothing is escaped here.
void append_attribute(std::string& out, std::string_view key, std::string_view escaped_value) {
  out += ' ';
  out += key;
  out += "=\"";
  out += escaped_value;
  out += '"';
}

// Good for one run: the output is moved out at the end and the state is not reset. It keeps
// references to the arguments, which must outlive it.
class PartRewriter {
 public:
  PartRewriter(const XmlPart& part, const NewTexts& new_texts, const InlineCells& inline_cells,
               std::span<const SheetRename> sheet_renames, const ReplacementPattern& replacements,
               const CellContents& cell_contents)
      : part_(part),
        new_texts_(new_texts),
        inline_cells_(inline_cells),
        renamer_(sheet_renames),
        replacements_(replacements),
        cell_contents_(cell_contents),
        classes_(part.name) {}

  std::string run() {
    out_.reserve(part_.source ? part_.source->size() : 0);
    // The index counts dropped events too, because the new texts and inline cells are keyed by
    // position in the stored list.
    for (std::uint64_t i = 0; i < part_.events.size(); ++i) take(i, part_.events[i]);
    return std::move(out_);
  }

 private:
  void take(std::uint64_t index, const XmlEvent& event) {
    if (skip_depth_ > 0) return skip(event);
    switch (event.kind) {
      case XmlEventKind::start_tag:
      case XmlEventKind::empty_tag:
        return take_tag(index, event);
      case XmlEventKind::end_tag:
        return take_end_tag(event);
      case XmlEventKind::text:
        return take_text(index, event);
      default:
        out_ += event.bytes;
    }
  }

  // The old content of a rebuilt cell is dropped up to the cell's own end tag.
  void skip(const XmlEvent& event) {
    // Depth starts at 1 for the cell itself. For <c><v>5</v></c> it goes 1, 2, 1, 0, and the end
    // tag that reaches 0 is the cell's own, the one part written out. Empty tags have no end tag
    // and leave the depth alone.
    if (event.kind == XmlEventKind::start_tag) {
      ++skip_depth_;
    } else if (event.kind == XmlEventKind::end_tag && --skip_depth_ == 0) {
      out_ += event.bytes;
    }
  }

  void take_tag(std::uint64_t index, const XmlEvent& tag) {
    const bool start = tag.kind == XmlEventKind::start_tag;
    const std::string_view local = tag.local_name();
    // Comes before the other cases, so a cell with new content is rebuilt even if it is also
    // listed as an inline cell.
    if (local == "c" && !cell_contents_.empty()) {
      if (const auto reference = xml_attr(tag, "r")) {
        if (const auto content = cell_contents_.find(*reference); content != cell_contents_.end()) {
          write_new_cell(tag, content->second);
          if (start) {
            skip_depth_ = 1;
          } else {
            // An empty cell tag has no end event to wait for, so the end tag is written at once
            // and nothing is skipped.
            out_ += "</" + std::string(tag.qualified_name()) + ">";
          }
          return;
        }
      }
    }
    bool refresh = false;
    bool needs_space = false;
    if (is_formula_element(local)) {
      // An empty formula tag has no end tag that would bring the depth back down, so only start
      // tags count.
      if (start) ++formula_depth_;
    } else if (local == "author") {
      inside_author_ = start;
    } else if (local == "v") {
      if (start) {
        inside_value_ = true;
        // In a cell being converted, the `v` tag gives way to the inline-string elements, and the
        // flag makes the next `v` end tag close those instead. Both ends must change together or
        // the XML would not be well formed.
        if (converting_cell_) {
          out_ += inline_string_start(tag.prefix());
          closing_pending_ = true;
          return;
        }
      }
    } else if (local == "c" && inline_cells_.contains(index)) {
      write_inline_cell_tag(tag);
      // An empty cell tag has no content to convert and no end tag to clear the flag, so the flag
      // is set only for a start tag.
      converting_cell_ = start;
      return;
    } else if (start && is_run_text_element(local)) {
      // The text of a run is looked up as the event right after its start tag.
      const auto next = new_texts_.find(index + 1);
      needs_space = next != new_texts_.end() && begins_or_ends_with_white_space(next->second);
    } else if (local == "pivotCacheDefinition" && classes_.pivot_cache &&
               replacements_.has_regex()) {
      refresh = true;
    }
    write_tag(tag, refresh, needs_space);
  }

  void take_end_tag(const XmlEvent& tag) {
    const std::string_view local = tag.local_name();
    if (is_formula_element(local)) {
      // The depth is unsigned: lowering it from 0 would wrap to a huge value and make every later
      // text count as a formula.
      if (formula_depth_ > 0) --formula_depth_;
    } else if (local == "author") {
      inside_author_ = false;
    } else if (local == "c") {
      converting_cell_ = false;
    } else if (local == "v") {
      inside_value_ = false;
      if (closing_pending_) {
        out_ += inline_string_end(tag.prefix());
        closing_pending_ = false;
        return;
      }
    }
    out_ += tag.bytes;
  }

  void take_text(std::uint64_t index, const XmlEvent& text) {
    // A text given by the caller wins over the author, formula and cached-value rules below.
    if (const auto replaced = new_texts_.find(index); replaced != new_texts_.end()) {
      out_ += xml_escape(replaced->second);
    } else if (inside_author_) {
      out_ += "Auteur";
    } else if (formula_depth_ > 0) {
      const std::string unescaped = xml_text_unescaped(text);
      const std::string formula = rewrite_formula(unescaped);
      // Compared in unescaped form, so a formula that did not change keeps its original bytes,
      // including the way its characters were escaped.
      out_ += formula == unescaped ? std::string(text.bytes) : xml_escape_markup(formula);
    } else if (inside_value_ && classes_.cached_values) {
      const auto replaced_words = replace_whole_words(replacements_, xml_text_unescaped(text));
      out_ += replaced_words ? xml_escape(*replaced_words) : std::string(text.bytes);
    } else {
      out_ += text.bytes;
    }
  }

  // Sheet references renamed, then the string constants through the pattern.
  std::string rewrite_formula(const std::string& unescaped) const {
    // The renames run over the whole formula, string constants included, so a sheet reference
    // inside INDIRECT("Bilan!A1") is renamed as well.
    const std::string renamed =
        renamer_.empty() ? unescaped : renamer_.rename_references(unescaped);
    std::string out;
    std::size_t i = 0;
    while (i < renamed.size()) {
      const std::size_t open = renamed.find('"', i);
      if (open == std::string::npos) break;
      std::size_t close = open + 1;
      // A doubled quote inside a constant stands for one quote and does not end it. In "a""b" the
      // search stops at position 2, sees a quote at 3, resumes at 4 and ends at 5, leaving a""b as
      // the constant.
      for (;; close += 2) {
        close = renamed.find('"', close);
        if (close == std::string::npos || close + 1 >= renamed.size() ||
            renamed[close + 1] != '"') {
          break;
        }
      }
      // A constant with no closing quote ends the loop; the rest of the formula is then copied
      // without going through the pattern.
      if (close == std::string::npos) break;
      out.append(renamed, i, open + 1 - i);
      const std::string_view constant(renamed.data() + open + 1, close - open - 1);
      const auto replaced = replace_whole_words(replacements_, constant);
      out += replaced ? *replaced : std::string(constant);
      out += '"';
      i = close + 1;
    }
    out.append(renamed, i);
    return out;
  }

  // The value a personal attribute always takes, for the local names of its element and
  // of the attribute.
  std::optional<std::string_view> fixed_value(std::string_view element,
                                              std::string_view key) const {
    // These keys are fixed on every element of every part; the cases below also depend on the
    // part's name or on the element.
    if (key == "initials") return "A";
    if (key == "author" || key == "userId" || key == "userName") return "Auteur";
    if (key == "name" && (classes_.comment_authors || classes_.presentation_authors)) {
      return "Auteur";
    }
    if (key == "displayName" && classes_.persons) return "Auteur";
    // The folder a workbook was last saved in.
    if (element == "absPath" && key == "url") return "";
    return std::nullopt;
  }

  // Attributes go through the pattern: cached pivot values and filter criteria.
  bool takes_pattern(std::string_view element, std::string_view key) const {
    return (key == "v" && classes_.pivot_cache) ||
           (key == "val" && (element == "filter" || element == "customFilter"));
  }

  std::optional<std::string> changed_value(std::string_view element,
                                           const XmlAttribute& attribute) const {
    const auto unescaped = xml_unescape(attribute.raw_value);
    // A value that cannot be unescaped is left as it stood.
    if (!unescaped) return std::nullopt;
    // A sheet rename takes precedence: an attribute it changes does not go through the pattern.
    if (auto renamed = renamer_.attribute_value(element, attribute.key, *unescaped)) {
      return renamed;
    }
    if (takes_pattern(element, local_name_of(attribute.key))) {
      return replace_whole_words(replacements_, *unescaped);
    }
    return std::nullopt;
  }

  // Collects the attributes as if the tag were to be rebuilt, then uses them only if something
  // changed. Rebuilding normalises quotes and spacing, so an untouched tag must take the copy of
  // its bytes.
  void write_tag(const XmlEvent& tag, bool refresh, bool needs_space) {
    const std::string_view element = tag.local_name();
    std::string attributes;
    bool rebuilt = refresh;
    bool has_space_attribute = false;
    for (const XmlAttributeItem& item : xml_attributes(tag)) {
      if (item.malformed) continue;
      const XmlAttribute& attribute = item.attribute;
      if (attribute.key == "xml:space") has_space_attribute = true;
      // The old attribute is left out because a new one is added after the loop, and XML forbids
      // the same attribute twice in a tag.
      if (refresh && attribute.key == "refreshOnLoad") continue;
      if (const auto fixed = fixed_value(element, local_name_of(attribute.key))) {
        append_attribute(attributes, attribute.key, *fixed);
        rebuilt = true;
      } else if (const auto value = changed_value(element, attribute)) {
        append_attribute(attributes, attribute.key, xml_escape(*value));
        rebuilt = true;
      } else {
        append_attribute(attributes, attribute.key, double_quoted_raw(attribute));
      }
    }
    if (refresh) append_attribute(attributes, "refreshOnLoad", "1");
    // An `xml:space` that is already there is kept with its value rather than written a second
    // time.
    if (needs_space && !has_space_attribute) {
      append_attribute(attributes, "xml:space", "preserve");
      rebuilt = true;
    }
    if (!rebuilt) {
      out_ += tag.bytes;
      return;
    }
    write_rebuilt(tag, attributes, tag.kind == XmlEventKind::empty_tag);
  }

  void write_rebuilt(const XmlEvent& tag, std::string_view attributes, bool empty) {
    out_ += '<';
    out_ += tag.qualified_name();
    out_ += attributes;
    out_ += empty ? "/>" : ">";
  }

  // Every attribute of a cell tag as it stood, its type left out.
  static std::string cell_attributes_without_type(const XmlEvent& tag) {
    std::string attributes;
    for (const XmlAttributeItem& item : xml_attributes(tag)) {
      // The old type must go: with a leftover t="s", the new content would be read as an index
      // into the shared strings. A cell without a type holds a number.
      if (item.malformed || item.attribute.key == "t") continue;
      append_attribute(attributes, item.attribute.key, double_quoted_raw(item.attribute));
    }
    return attributes;
  }

  void write_inline_cell_tag(const XmlEvent& tag) {
    std::string attributes = cell_attributes_without_type(tag);
    append_attribute(attributes, "t", "inlineStr");
    write_rebuilt(tag, attributes, tag.kind == XmlEventKind::empty_tag);
  }

  void write_new_cell(const XmlEvent& tag, const CellContent& content) {
    std::string attributes = cell_attributes_without_type(tag);
    const std::string prefix(tag.prefix());
    if (content.kind == CellContent::Kind::number) {
      // Written as a start tag even when the old cell was an empty tag, since content follows. The
      // end tag comes from the caller or from the skipped cell.
      write_rebuilt(tag, attributes, false);
      out_ += "<" + prefix + "v>" + xml_escape(content.text) + "</" + prefix + "v>";
      return;
    }
    append_attribute(attributes, "t", "inlineStr");
    write_rebuilt(tag, attributes, false);
    out_ += inline_string_start(prefix) + xml_escape(content.text) + inline_string_end(prefix);
  }

  const XmlPart& part_;
  const NewTexts& new_texts_;
  const InlineCells& inline_cells_;
  // Built once for the part, so the expressions are compiled a single time however many formulas
  // there are.
  const SheetReferenceRenamer renamer_;
  const ReplacementPattern& replacements_;
  const CellContents& cell_contents_;
  const PartClasses classes_;

  std::string out_;
  // Above zero while the old content of a rebuilt cell is being dropped; it counts the elements
  // still open, the cell included.
  std::uint64_t skip_depth_ = 0;
  std::uint64_t formula_depth_ = 0;
  bool inside_author_ = false;
  bool inside_value_ = false;
  bool converting_cell_ = false;
  // Set when a `v` start tag was replaced by inline-string elements that still have to be closed.
  bool closing_pending_ = false;
};

}  // namespace

std::string rewrite_xml_part(const XmlPart& part, const NewTexts& new_texts,
                             const InlineCells& inline_cells,
                             std::span<const SheetRename> sheet_renames,
                             const ReplacementPattern& replacements,
                             const CellContents& cell_contents) {
  return PartRewriter(part, new_texts, inline_cells, sheet_renames, replacements, cell_contents)
      .run();
}

std::optional<std::string> replace_whole_words(const ReplacementPattern& replacements,
                                               std::string_view text) {
  if (!replacements.has_regex()) return std::nullopt;
  // A search stopped by the engine's limits replaces nothing: the verification of the
  // output then finds the value.
  const Result<std::vector<text::Span>> matches = replacements.matches(text);
  if (!matches) return std::nullopt;
  std::string out;
  std::size_t written = 0;
  bool used = false;
  for (const text::Span& match : *matches) {
    // The neighbours are decoded as whole characters, so an accented letter counts as a letter. A
    // match on "Paul" is skipped in "Paulette" but kept in "Paul-Henri".
    if (match.start > 0 &&
        text::is_alphanumeric(
            text::decode_at(text, text::previous_boundary(text, match.start)).code_point)) {
      continue;
    }
    if (match.end < text.size() &&
        text::is_alphanumeric(text::decode_at(text, match.end).code_point)) {
      continue;
    }
    // The map is searched with the match in lower case, so its keys must be in lower case too. A
    // match without an entry stays as it is.
    const auto replacement = replacements.replacement_map().find(
        text::to_lower_full(text.substr(match.start, match.end - match.start)));
    if (replacement == replacements.replacement_map().end()) continue;
    // `written` moves only past replaced matches, so skipped ones are copied along with the text
    // around them.
    out.append(text.substr(written, match.start - written));
    out += replacement->second;
    written = match.end;
    used = true;
  }
  if (!used) return std::nullopt;
  out.append(text.substr(written));
  return out;
}

}  // namespace zephane::office
