/*
 * Splits XML source into a flat run of events and reads names, attributes and text back out of
 * them. Tokenizer cuts the events end to end, so until the first error their bytes joined in order
 * are the source itself. It checks only delimiters, names and nesting, and stops at the first
 * error with a French message that gives its position. Events and attributes are views into the
 * source, which must therefore outlive them. Attributes and references are decoded on demand: a
 * tag's bytes go through AttributeScanner, and values through xml_unescape, which xml_escape
 * reverses for writing.
 */
#include "zephane/office/xml_events.h"

#include <string_view>
#include <unordered_set>

#include "zephane/text/unicode.h"

namespace zephane::office {
namespace {

using namespace std::string_view_literals;

// Just the four blanks XML knows; std::isspace would also take the vertical tab and form feed and
// depends on the locale.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && is_xml_space(s[i])) ++i;
  // This is s.size() when only blanks remain, so callers check the bound before they index.
  return i;
}

// "ligne 3, colonne 7" for a byte offset, the column counted in characters.
std::string position_of(std::string_view source, std::size_t offset) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (source[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  // For "ab\ncé<x" and the offset 6 of "<", the line is 2 and starts at byte 3; "cé" is three
  // bytes but two characters, which gives column 3.
  const std::size_t column = text::count_chars(source.substr(line_start, offset - line_start)) + 1;
  return "ligne " + std::to_string(line) + ", colonne " + std::to_string(column);
}

// Every byte before pos_ already belongs to an event. Each read method either emits, which moves
// pos_ forward, or sets the error, so the loop in run ends. An instance serves for one run,
// because run moves its results out.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view source) : s_(source) {}

  XmlTokens run() {
    while (pos_ < s_.size() && !tokens_.error) {
      if (s_[pos_] != '<') {
        read_text();
      } else if (s_.substr(pos_).starts_with("<!--")) {
        read_delimited(XmlEventKind::comment, 4, "-->", "commentaire non fermé");
      } else if (s_.substr(pos_).starts_with("<![CDATA[")) {
        read_delimited(XmlEventKind::cdata, 9, "]]>", "section CDATA non fermée");
      } else if (s_.substr(pos_).starts_with("<!DOCTYPE")) {
        read_doctype();
      } else if (s_.substr(pos_).starts_with("<!")) {
        // Comments, CDATA sections and the document type also start with "<!", so this branch has
        // to come after their tests.
        fail_at(pos_, "déclaration inconnue");
      } else if (s_.substr(pos_).starts_with("<?")) {
        read_processing_instruction();
      } else if (s_.substr(pos_).starts_with("</")) {
        read_end_tag();
      } else {
        read_tag();
      }
    }
    // Elements still open at the end are not an error here: the caller receives their names,
    // outermost first, and decides. The events read before an error are returned too.
    tokens_.open = std::move(open_);
    return std::move(tokens_);
  }

 private:
  // The event runs from pos_ to `end`, and pos_ then moves there. The read methods therefore
  // finish their checks first and emit last, while pos_ still marks the start of the construct for
  // error positions.
  void emit(XmlEventKind kind, std::size_t end, std::size_t name_length = 0) {
    tokens_.events.push_back(XmlEvent{.kind = kind,
                                      .name_length = static_cast<std::uint32_t>(name_length),
                                      .bytes = s_.substr(pos_, end - pos_)});
    pos_ = end;
  }

  void fail_at(std::size_t offset, std::string_view what) {
    tokens_.error = position_of(s_, offset) + " : " + std::string(what);
  }

  void read_text() {
    const std::size_t end = s_.find('<', pos_);
    emit(XmlEventKind::text, end == std::string_view::npos ? s_.size() : end);
  }

  void read_delimited(XmlEventKind kind, std::size_t opening, std::string_view closing,
                      std::string_view unclosed) {
    // The search starts after the opening mark, so that the two cannot overlap: "<!-->" is an
    // unclosed comment, not an empty one.
    const std::size_t close = s_.find(closing, pos_ + opening);
    if (close == std::string_view::npos) return fail_at(pos_, unclosed);
    emit(kind, close + closing.size());
  }

  // The internal subset may hold quoted literals, comments and ">" characters; it is
  // skipped over, never interpreted.
  void read_doctype() {
    // In <!DOCTYPE a [<!ENTITY b "]>">]> the quoted "]>" is jumped over as a literal, the next ">"
    // is passed because depth is 1, "]" brings depth back to 0, and the last ">" ends the
    // declaration.
    std::size_t i = pos_ + 9;
    int depth = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '"' || c == '\'') {
        const std::size_t close = s_.find(c, i + 1);
        if (close == std::string_view::npos) break;
        i = close + 1;
      } else if (depth > 0 && s_.substr(i).starts_with("<!--")) {
        // A comment is skipped whole, because an apostrophe in its text would otherwise be taken
        // for the start of a literal.
        const std::size_t close = s_.find("-->", i + 4);
        if (close == std::string_view::npos) break;
        i = close + 3;
      } else if (c == '[') {
        ++depth;
        ++i;
      } else if (c == ']') {
        if (depth > 0) --depth;
        ++i;
      } else if (c == '>' && depth == 0) {
        return emit(XmlEventKind::doctype, i + 1);
      } else {
        ++i;
      }
    }
    fail_at(pos_, "déclaration de type de document non fermée");
  }

  void read_processing_instruction() {
    const std::size_t close = s_.find("?>", pos_ + 2);
    if (close == std::string_view::npos) {
      return fail_at(pos_, "instruction de traitement non fermée");
    }
    std::size_t target_end = pos_ + 2;
    while (target_end < close && !is_xml_space(s_[target_end])) ++target_end;
    const std::string_view target = s_.substr(pos_ + 2, target_end - pos_ - 2);
    if (target.empty()) return fail_at(pos_, "instruction de traitement sans nom");
    // The whole target is compared: "<?xml version=...?>" is the declaration, while
    // "<?xml-stylesheet ...?>" remains a processing instruction.
    emit(target == "xml" ? XmlEventKind::declaration : XmlEventKind::processing_instruction,
         close + 2);
  }

  void read_end_tag() {
    const std::size_t close = s_.find('>', pos_ + 2);
    if (close == std::string_view::npos) return fail_at(pos_, "balise de fin non fermée");
    std::size_t name_end = pos_ + 2;
    while (name_end < close && !is_xml_space(s_[name_end])) ++name_end;
    const std::string_view name = s_.substr(pos_ + 2, name_end - pos_ - 2);
    if (name.empty()) return fail_at(pos_, "balise de fin sans nom");
    // Only blanks may stand between the name and ">": "</a >" is accepted, "</a b>" is not.
    if (skip_space(s_, name_end) != close) {
      return fail_at(pos_, "balise de fin </" + std::string(name) + "> mal formée");
    }
    if (open_.empty()) {
      return fail_at(pos_, "balise de fin </" + std::string(name) + "> sans balise d'ouverture");
    }
    // Names are compared with their prefix, so "</w:p>" closes "<w:p>" but not "<p>".
    if (open_.back() != name) {
      return fail_at(pos_, "balise de fin </" + std::string(name) + "> alors que <" +
                               std::string(open_.back()) + "> est ouverte");
    }
    open_.pop_back();
    emit(XmlEventKind::end_tag, close + 1, name.size());
  }

  void read_tag() {
    std::size_t name_end = pos_ + 1;
    while (name_end < s_.size() && !is_xml_space(s_[name_end]) && s_[name_end] != '/' &&
           s_[name_end] != '>') {
      ++name_end;
    }
    const std::string_view name = s_.substr(pos_ + 1, name_end - pos_ - 1);
    if (name.empty()) return fail_at(pos_, "balise sans nom");
    // The tag ends at the first ">" outside a quoted attribute value.
    std::size_t i = name_end;
    while (i < s_.size() && s_[i] != '>') {
      if (s_[i] == '"' || s_[i] == '\'') {
        const std::size_t close = s_.find(s_[i], i + 1);
        if (close == std::string_view::npos) return fail_at(pos_, "balise non fermée");
        // This lands on the closing quote and the increment below steps past it, so the ">" in <a
        // b="x>y"> does not end the tag.
        i = close;
      }
      ++i;
    }
    if (i >= s_.size()) return fail_at(pos_, "balise non fermée");
    // Only a "/" directly before ">" makes the tag empty. In <a b="/"> the character before ">" is
    // the quote, so that tag opens an element.
    if (s_[i - 1] == '/') {
      emit(XmlEventKind::empty_tag, i + 1, name.size());
    } else {
      open_.push_back(name);
      emit(XmlEventKind::start_tag, i + 1, name.size());
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  // Qualified names of the elements now open, innermost last: read_tag pushes them and
  // read_end_tag pops them.
  std::vector<std::string_view> open_;
  XmlTokens tokens_;
};

// The attribute text of a tag: what follows its name, before ">" or "/>".
std::string_view attribute_text(const XmlEvent& tag) {
  // For <c r="A1"/>, 11 bytes long with a name of 1, begin is 2 and closing is 2, which leaves the
  // 7 bytes of ` r="A1"`.
  const std::size_t closing = tag.kind == XmlEventKind::empty_tag ? 2 : 1;
  const std::size_t begin = 1 + tag.name_length;
  if (tag.bytes.size() < begin + closing) return {};
  return tag.bytes.substr(begin, tag.bytes.size() - begin - closing);
}

// Reads the attributes of a tag one by one; after a value without quotes it goes on at
// the next blank.
class AttributeScanner {
 public:
  explicit AttributeScanner(std::string_view text) : s_(text) {}

  // Gives nothing only at the end of the text. Malformed items are returned with their flag set,
  // and each call consumes at least one character, so a loop over it ends.
  std::optional<XmlAttributeItem> next() {
    pos_ = skip_space(s_, pos_);
    if (pos_ >= s_.size()) return std::nullopt;
    XmlAttributeItem item;
    const std::size_t key_start = pos_;
    while (pos_ < s_.size() && !is_xml_space(s_[pos_]) && s_[pos_] != '=') ++pos_;
    item.attribute.key = s_.substr(key_start, pos_ - key_start);
    // An empty key means that the text goes on with "=".
    if (item.attribute.key.empty()) return skip_malformed(item);
    pos_ = skip_space(s_, pos_);
    if (pos_ >= s_.size() || s_[pos_] != '=') {
      item.malformed = true;  // a key alone: what follows is read afresh
      return item;
    }
    pos_ = skip_space(s_, pos_ + 1);
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return skip_malformed(item);
    const char quote = s_[pos_];
    const std::size_t close = s_.find(quote, pos_ + 1);
    if (close == std::string_view::npos) {
      // Without a closing quote the rest of the text cannot be divided into attributes, so the
      // scan ends here.
      pos_ = s_.size();
      item.malformed = true;
      return item;
    }
    item.attribute.quote = quote;
    item.attribute.raw_value = s_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    return item;
  }

 private:
  // The item keeps whatever key was read before the fault, so the caller can still tell which
  // attribute it was.
  XmlAttributeItem skip_malformed(XmlAttributeItem item) {
    item.malformed = true;
    while (pos_ < s_.size() && !is_xml_space(s_[pos_])) ++pos_;
    return item;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// Leaves out zero, most control characters, the surrogates, U+FFFE and U+FFFF, so that a reference
// such as "&#0;" is refused.
bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::optional<char32_t> character_reference(std::string_view digits) {
  int base = 10;
  // XML allows only the lower-case "x": "X41" stays in base 10 and fails on its first character.
  if (digits.starts_with('x')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // Eight hexadecimal digits at most fill 32 bits, so the value below cannot wrap around. The
  // limit counts leading zeros too.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  char32_t value = 0;
  for (const char c : digits) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // "x41" gives 4, then 4 * 16 + 1 = 65, the letter "A".
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
  }
  if (!is_xml_char(value)) return std::nullopt;
  return value;
}

// Entities declared in a document type are unknown here, since the tokenizer skips its content;
// references to them make xml_unescape fail.
std::optional<std::string_view> predefined_entity(std::string_view name) {
  if (name == "lt") return "<"sv;
  if (name == "gt") return ">"sv;
  if (name == "amp") return "&"sv;
  if (name == "apos") return "'"sv;
  if (name == "quot") return "\""sv;
  return std::nullopt;
}

}  // namespace

bool XmlEvent::is_tag() const {
  return kind == XmlEventKind::start_tag || kind == XmlEventKind::end_tag ||
         kind == XmlEventKind::empty_tag;
}

std::string_view XmlEvent::qualified_name() const {
  if (!is_tag()) return {};
  return bytes.substr(kind == XmlEventKind::end_tag ? 2 : 1, name_length);
}

std::string_view XmlEvent::local_name() const { return local_name_of(qualified_name()); }

// The prefix keeps its colon, so "w:p" gives "w:", which can be put directly before another local
// name.
std::string_view XmlEvent::prefix() const {
  const std::string_view name = qualified_name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon + 1);
}

std::string_view local_name_of(std::string_view qualified_name) {
  const std::size_t colon = qualified_name.rfind(':');
  return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

XmlTokens tokenize_xml(std::string_view source) { return Tokenizer(source).run(); }

// Neither the events before an error nor the list of open elements reach the caller; tokenize_xml
// gives both.
Result<std::vector<XmlEvent>> read_xml_events(std::string_view source) {
  XmlTokens tokens = tokenize_xml(source);
  if (tokens.error) return fail(std::move(*tokens.error));
  return std::move(tokens.events);
}

std::vector<XmlAttributeItem> xml_attributes(const XmlEvent& tag) {
  std::vector<XmlAttributeItem> items;
  if (tag.kind != XmlEventKind::start_tag && tag.kind != XmlEventKind::empty_tag) return items;
  std::unordered_set<std::string_view> keys;
  AttributeScanner scanner(attribute_text(tag));
  while (auto item = scanner.next()) {
    // The repeat stays in the list, flagged, so the items still follow the tag. Whole keys are
    // compared: "id" and "r:id" may stand together.
    if (!item->malformed && !keys.insert(item->attribute.key).second) item->malformed = true;
    items.push_back(*item);
  }
  return items;
}

// A repeated key can only come after its first occurrence, which is found first, so the
// search needs no memory of earlier keys.
std::optional<std::string> xml_attr(const XmlEvent& tag, std::string_view name) {
  if (tag.kind != XmlEventKind::start_tag && tag.kind != XmlEventKind::empty_tag) {
    return std::nullopt;
  }
  AttributeScanner scanner(attribute_text(tag));
  while (auto item = scanner.next()) {
    if (item->malformed) continue;
    const std::string_view key = item->attribute.key;
    // "id" finds "id" or "r:id", whichever comes first in the tag, while "r:id" needs the prefix.
    // A value that cannot be unescaped gives nothing, just like a missing attribute.
    if (key == name || local_name_of(key) == name) return xml_unescape(item->attribute.raw_value);
  }
  return std::nullopt;
}

// All or nothing: invalid UTF-8, a bare "&" or an unknown reference gives no text at all.
std::optional<std::string> xml_unescape(std::string_view raw) {
  if (!text::is_valid_utf8(raw)) return std::nullopt;
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    const std::size_t semicolon = raw.find(';', amp + 1);
    if (semicolon == std::string_view::npos) return std::nullopt;
    const std::string_view reference = raw.substr(amp + 1, semicolon - amp - 1);
    if (reference.starts_with('#')) {
      const auto c = character_reference(reference.substr(1));
      if (!c) return std::nullopt;
      text::append_utf8(out, *c);
    } else if (const auto entity = predefined_entity(reference)) {
      out.append(*entity);
    } else {
      return std::nullopt;
    }
    // Scanning goes on after the reference and never rereads the output, so "&amp;lt;" becomes
    // "&lt;" and not "<".
    i = semicolon + 1;
  }
  return out;
}

std::string xml_text_unescaped(const XmlEvent& text) {
  if (auto unescaped = xml_unescape(text.bytes)) return std::move(*unescaped);
  // When unescaping fails, the references stay as written and only invalid UTF-8 is replaced, so
  // the text is kept rather than lost.
  return text::decode_utf8_lossy(text.bytes);
}

namespace {

// Working byte by byte is enough, because these ASCII characters never occur inside a multi-byte
// UTF-8 sequence. Text that is already escaped would have its "&" escaped again.
std::string escaped(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += quotes ? "&quot;" : "\"";
        break;
      case '\'':
        out += quotes ? "&apos;" : "'";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string xml_escape(std::string_view text) { return escaped(text, true); }

// Fits element text, not attribute values, where a quote left as it is could end the value.
std::string xml_escape_markup(std::string_view text) { return escaped(text, false); }

}  // namespace zephane::office
