#pragma once

// The XML event tokenizer of Office parts.
//
// Every event keeps the exact bytes it was read from, markup included, so writing the
// bytes of all events in order gives the part back byte for byte. Nothing is resolved or
// normalised while reading: entity and character references stay as written (an entity
// that XML does not predefine, such as "&nbsp;", is not an error), and a document-type
// declaration is kept as one opaque event, never processed, so no entity it declares is
// ever expanded and nothing outside the part is ever read.
//
// All functions are pure and may be called from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zephane/result.h"

namespace zephane::office {

enum class XmlEventKind : std::uint8_t {
  start_tag,               // <w:p w:rsidR="00A1">
  end_tag,                 // </w:p>
  empty_tag,               // <w:tab/>
  text,                    // character data, still escaped
  cdata,                   // <![CDATA[...]]>
  comment,                 // <!--...-->
  declaration,             // <?xml version="1.0"?>
  processing_instruction,  // <?target data?>
  doctype,                 // <!DOCTYPE ...>, internal subset included
};

// One event. `bytes` points into the text that was tokenized, which must outlive the
// event (an XmlPart holds both).
struct XmlEvent {
  XmlEventKind kind = XmlEventKind::text;
  std::uint32_t name_length = 0;  // tags: length in bytes of the qualified name
  std::string_view bytes;

  bool is_tag() const;
  // Tags: the name as written ("w:p"), the part after its last ":" ("p"), and the part up
  // to and including its first ":" ("w:", empty without a prefix). Empty for other kinds.
  std::string_view qualified_name() const;
  std::string_view local_name() const;
  std::string_view prefix() const;
};

// The events of `source` in document order, up to the first error, and that error's
// French description (with its line and column) when there is one. Every end tag must
// match the innermost open start tag; elements still open at the end are no error, and
// `open` names them (their qualified names, the outermost first).
struct XmlTokens {
  std::vector<XmlEvent> events;
  std::optional<std::string> error;
  std::vector<std::string_view> open;
};
XmlTokens tokenize_xml(std::string_view source);

// The events of a well-formed `source`, or the description of its first error.
Result<std::vector<XmlEvent>> read_xml_events(std::string_view source);

// Refused at compile time: the events would point into a text about to be destroyed.
template <typename Text>
requires std::is_same_v<Text, std::string> XmlTokens tokenize_xml(Text&& temporary)
= delete;
template <typename Text>
requires std::is_same_v<Text, std::string> Result<std::vector<XmlEvent>> read_xml_events(
    Text&& temporary)
= delete;

// The local name of a qualified name: what follows its last ":".
std::string_view local_name_of(std::string_view qualified_name);

// One attribute of a tag as written.
struct XmlAttribute {
  std::string_view key;        // qualified name, such as "r:id"
  std::string_view raw_value;  // between the quotes, still escaped
  char quote = '"';
};

// One item of a tag's attribute list: an attribute, or a piece of the tag that cannot be
// read as one (a key without "=" or without a quoted value, or a key met before in the
// same tag), which is then `malformed` and holds what could be read of it.
struct XmlAttributeItem {
  bool malformed = false;
  XmlAttribute attribute;
};

// The attribute items of a start or empty-element tag, in written order; empty for any
// other event.
std::vector<XmlAttributeItem> xml_attributes(const XmlEvent& tag);

// The value, unescaped, of the first well-formed attribute whose key, or whose local
// name, equals `name` ("r" finds r and x:r; "id" finds r:id). None when there is no such
// attribute or when its value cannot be unescaped.
std::optional<std::string> xml_attr(const XmlEvent& tag, std::string_view name);

// `raw` with the five predefined entities and the numeric character references replaced;
// none when `raw` is not UTF-8 or holds any other entity or a malformed reference.
std::optional<std::string> xml_unescape(std::string_view raw);

// The text of a text event, unescaped; when that fails, the raw text with each invalid
// UTF-8 sequence replaced by U+FFFD and the references left as written.
std::string xml_text_unescaped(const XmlEvent& text);

// `text` with "&", "<", ">", the double quote and the apostrophe escaped.
std::string xml_escape(std::string_view text);

// `text` with "&", "<" and ">" escaped only, quotes kept as they are (formula texts).
std::string xml_escape_markup(std::string_view text);

}  // namespace zephane::office
