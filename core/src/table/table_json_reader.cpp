#include "table/table_json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zephane/text/unicode.h"

namespace zephane::table {

namespace {

enum class Kind { null, boolean, number, string, array, object };

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::null: return "null";
    case Kind::boolean: return "boolean";
    case Kind::number: return "number";
    case Kind::string: return "string";
    case Kind::array: return "array";
    case Kind::object: return "object";
  }
  return "value";
}

struct NumberToken {
  bool negative = false;
  bool integral = true;  // no fraction and no exponent
  std::string_view digits;
};

// Unknown members may nest; a bound keeps the walk's stack small.
constexpr int max_depth = 128;

class StrictReader {
 public:
  explicit StrictReader(std::string_view input) : in_(input) {}

  Result<Table> read_document() {
    auto table = read_table();
    if (!table) return table;
    skip_white();
    if (pos_ < in_.size()) {
      ++pos_;
      return error("trailing characters");
    }
    return table;
  }

 private:
  std::unexpected<std::string> error(std::string_view description) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < pos_; ++i) {
      if (in_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    return fail(std::string(description) + " at line " + std::to_string(line) + " column " +
                std::to_string(pos_ - line_start));
  }

  std::unexpected<std::string> end_of_input(std::string_view while_parsing) const {
    return error(std::string("unexpected end of input while parsing ") +
                 std::string(while_parsing));
  }

  std::unexpected<std::string> wrong_type(Kind found, std::string_view expected) const {
    return error(std::string("invalid type: ") + std::string(kind_name(found)) + ", expected " +
                 std::string(expected));
  }

  bool at_end() const { return pos_ >= in_.size(); }
  char peek() const { return in_[pos_]; }

  void skip_white() {
    while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
      ++pos_;
    }
  }

  // Values of any kind ---------------------------------------------------------------

  Result<Kind> skip_value() {
    skip_white();
    if (at_end()) return end_of_input("a value");
    switch (peek()) {
      case '{': {
        auto done = walk_object([this](const std::string&) -> Result<void> {
          auto skipped = skip_value();
          if (!skipped) return std::unexpected(std::move(skipped).error());
          return {};
        });
        if (!done) return std::unexpected(std::move(done).error());
        return Kind::object;
      }
      case '[': {
        auto done = walk_array([this](std::size_t) -> Result<void> {
          auto skipped = skip_value();
          if (!skipped) return std::unexpected(std::move(skipped).error());
          return {};
        });
        if (!done) return std::unexpected(std::move(done).error());
        return Kind::array;
      }
      case '"': {
        auto done = scan_string(nullptr);
        if (!done) return std::unexpected(std::move(done).error());
        return Kind::string;
      }
      case 't': return literal("true", Kind::boolean);
      case 'f': return literal("false", Kind::boolean);
      case 'n': return literal("null", Kind::null);
      default: break;
    }
    if (peek() == '-' || is_digit(peek())) {
      auto number = scan_number();
      if (!number) return std::unexpected(std::move(number).error());
      return Kind::number;
    }
    ++pos_;
    return error("expected a value");
  }

  Result<Kind> literal(std::string_view word, Kind kind) {
    for (const char expected : word) {
      if (at_end()) return end_of_input("a value");
      const char found = in_[pos_++];
      if (found != expected) return error("invalid literal");
    }
    return kind;
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  Result<void> digits() {
    if (at_end()) return end_of_input("a number");
    if (!is_digit(peek())) {
      ++pos_;
      return error("invalid number");
    }
    while (!at_end() && is_digit(peek())) ++pos_;
    return {};
  }

  Result<NumberToken> scan_number() {
    NumberToken token;
    if (peek() == '-') {
      token.negative = true;
      ++pos_;
    }
    const std::size_t start = pos_;
    if (!at_end() && peek() == '0') {
      ++pos_;
    } else if (auto whole = digits(); !whole) {
      return std::unexpected(std::move(whole).error());
    }
    token.digits = in_.substr(start, pos_ - start);
    if (!at_end() && peek() == '.') {
      token.integral = false;
      ++pos_;
      if (auto fraction = digits(); !fraction) {
        return std::unexpected(std::move(fraction).error());
      }
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      token.integral = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
      if (auto exponent = digits(); !exponent) {
        return std::unexpected(std::move(exponent).error());
      }
    }
    return token;
  }

  // Strings --------------------------------------------------------------------------

  Result<std::uint16_t> hex_unit() {
    std::uint16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return end_of_input("a string");
      const char c = in_[pos_++];
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return error("invalid \\u escape");
      }
      unit = static_cast<std::uint16_t>(unit * 16 + digit);
    }
    return unit;
  }

  // After "\u": one code unit, or a surrogate pair written as two escapes.
  Result<char32_t> unicode_escape() {
    auto first = hex_unit();
    if (!first) return std::unexpected(std::move(first).error());
    if (*first >= 0xDC00 && *first <= 0xDFFF) return error("lone surrogate in \\u escape");
    if (*first < 0xD800 || *first > 0xDBFF) return static_cast<char32_t>(*first);
    if (at_end() || in_.substr(pos_) == "\\") {
      pos_ = in_.size();
      return end_of_input("a string");
    }
    if (in_.substr(pos_, 2) != "\\u") return error("lone surrogate in \\u escape");
    pos_ += 2;
    auto second = hex_unit();
    if (!second) return std::unexpected(std::move(second).error());
    if (*second < 0xDC00 || *second > 0xDFFF) return error("lone surrogate in \\u escape");
    return static_cast<char32_t>(0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
  }

  Result<void> escape(std::string* out) {
    if (at_end()) return end_of_input("a string");
    const char c = in_[pos_++];
    char plain = 0;
    switch (c) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        auto code_point = unicode_escape();
        if (!code_point) return std::unexpected(std::move(code_point).error());
        if (out != nullptr) text::append_utf8(*out, *code_point);
        return {};
      }
      default: return error("invalid escape");
    }
    if (out != nullptr) out->push_back(plain);
    return {};
  }

  // From the opening quote to past the closing one; `out` may be null when the text
  // is only checked.
  Result<void> scan_string(std::string* out) {
    ++pos_;
    while (true) {
      if (at_end()) return end_of_input("a string");
      const auto byte = static_cast<std::uint8_t>(peek());
      if (byte == '"') {
        ++pos_;
        return {};
      }
      if (byte == '\\') {
        ++pos_;
        if (auto escaped = escape(out); !escaped) return escaped;
        continue;
      }
      if (byte < 0x20) {
        ++pos_;
        return error("control character in a string");
      }
      std::size_t length = 1;
      if (byte >= 0x80) {
        const text::DecodedChar decoded = text::decode_at(in_, pos_);
        if (decoded.code_point == U'\uFFFD' && decoded.length == 1) {
          ++pos_;
          return error("invalid UTF-8 in a string");
        }
        length = decoded.length;
      }
      if (out != nullptr) out->append(in_.substr(pos_, length));
      pos_ += length;
    }
  }

  // Containers -----------------------------------------------------------------------

  Result<void> enter() {
    if (++depth_ > max_depth) return error("nesting too deep");
    return {};
  }

  // From "[" to past "]", calling element(index) at the start of each element.
  template <typename Element>
  Result<std::size_t> walk_array(Element&& element) {
    ++pos_;
    if (auto entered = enter(); !entered) return std::unexpected(std::move(entered).error());
    std::size_t count = 0;
    skip_white();
    if (!at_end() && peek() == ']') {
      ++pos_;
      --depth_;
      return count;
    }
    while (true) {
      if (auto read = element(count); !read) return std::unexpected(std::move(read).error());
      ++count;
      skip_white();
      if (at_end()) return end_of_input("an array");
      const char c = in_[pos_++];
      if (c == ']') break;
      if (c != ',') return error("expected `,` or `]`");
    }
    --depth_;
    return count;
  }

  // From "{" to past "}", calling member(name) once the name and its colon are read.
  template <typename Member>
  Result<void> walk_object(Member&& member) {
    ++pos_;
    if (auto entered = enter(); !entered) return entered;
    skip_white();
    if (!at_end() && peek() == '}') {
      ++pos_;
      --depth_;
      return {};
    }
    while (true) {
      skip_white();
      if (at_end()) return end_of_input("an object");
      if (peek() != '"') {
        ++pos_;
        return error("expected a member name in double quotes");
      }
      std::string name;
      if (auto scanned = scan_string(&name); !scanned) return scanned;
      skip_white();
      if (at_end()) return end_of_input("an object");
      if (in_[pos_++] != ':') return error("expected `:`");
      if (auto read = member(name); !read) return read;
      skip_white();
      if (at_end()) return end_of_input("an object");
      const char c = in_[pos_++];
      if (c == '}') break;
      if (c != ',') return error("expected `,` or `}`");
    }
    --depth_;
    return {};
  }

  // Typed values ---------------------------------------------------------------------

  Result<std::string> read_string() {
    skip_white();
    if (!at_end() && peek() == '"') {
      std::string value;
      if (auto scanned = scan_string(&value); !scanned) {
        return std::unexpected(std::move(scanned).error());
      }
      return value;
    }
    auto kind = skip_value();
    if (!kind) return std::unexpected(std::move(kind).error());
    return wrong_type(*kind, "a string");
  }

  Result<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected) {
    skip_white();
    if (at_end() || (peek() != '-' && !is_digit(peek()))) {
      auto kind = skip_value();
      if (!kind) return std::unexpected(std::move(kind).error());
      return wrong_type(*kind, expected);
    }
    auto token = scan_number();
    if (!token) return std::unexpected(std::move(token).error());
    if (!token->integral) {
      return error("invalid type: number with a fraction or an exponent, expected " +
                   std::string(expected));
    }
    if (token->negative) {
      return error("invalid value: negative integer, expected " + std::string(expected));
    }
    std::uint64_t value = 0;
    for (const char digit : token->digits) {
      const auto d = static_cast<std::uint64_t>(digit - '0');
      if (value > (max - d) / 10) {
        return error("invalid value: integer too large, expected " + std::string(expected));
      }
      value = value * 10 + d;
    }
    return value;
  }

  template <typename Element>
  Result<void> read_array_of(std::string_view expected, Element&& element) {
    skip_white();
    if (at_end() || peek() != '[') {
      auto kind = skip_value();
      if (!kind) return std::unexpected(std::move(kind).error());
      return wrong_type(*kind, expected);
    }
    auto count = walk_array(element);
    if (!count) return std::unexpected(std::move(count).error());
    return {};
  }

  Result<std::vector<std::string>> read_values() {
    std::vector<std::string> values;
    auto read = read_array_of("an array of strings", [&](std::size_t) -> Result<void> {
      auto value = read_string();
      if (!value) return std::unexpected(std::move(value).error());
      values.push_back(std::move(*value));
      return {};
    });
    if (!read) return std::unexpected(std::move(read).error());
    return values;
  }

  // A record read from an object (named members) or from an array (values in order).
  template <typename Fields>
  Result<void> read_record(Fields& fields, std::string_view expected) {
    skip_white();
    if (!at_end() && peek() == '{') {
      auto walked = walk_object([&](const std::string& name) -> Result<void> {
        const int index = fields.index_of(name);
        if (index < 0) {
          auto skipped = skip_value();
          if (!skipped) return std::unexpected(std::move(skipped).error());
          return {};
        }
        if (fields.present(index)) return error("duplicate member `" + name + "`");
        return fields.read(*this, index);
      });
      if (!walked) return walked;
    } else if (!at_end() && peek() == '[') {
      auto count = walk_array([&](std::size_t index) -> Result<void> {
        if (index >= Fields::names.size()) {
          auto skipped = skip_value();
          if (!skipped) return std::unexpected(std::move(skipped).error());
          return {};
        }
        return fields.read(*this, static_cast<int>(index));
      });
      if (!count) return std::unexpected(std::move(count).error());
      if (*count != Fields::names.size()) {
        return error("invalid length " + std::to_string(*count) + ", expected an array of " +
                     std::to_string(Fields::names.size()) + " elements");
      }
    } else {
      auto kind = skip_value();
      if (!kind) return std::unexpected(std::move(kind).error());
      return wrong_type(*kind, expected);
    }
    for (std::size_t i = 0; i < Fields::names.size(); ++i) {
      if (!fields.present(static_cast<int>(i))) {
        return error("missing member `" + std::string(Fields::names[i]) + "`");
      }
    }
    return {};
  }

  struct EntryFields;
  struct TableFields;

  Result<Correspondence> read_entry();
  Result<std::vector<Correspondence>> read_entries();
  Result<Table> read_table();

  std::string_view in_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

template <std::size_t N>
int index_in(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

struct StrictReader::EntryFields {
  static constexpr std::array<std::string_view, 3> names{"pseudonym", "category", "values"};
  std::optional<std::string> pseudonym;
  std::optional<std::string> category;
  std::optional<std::vector<std::string>> values;

  static int index_of(std::string_view name) { return index_in(names, name); }

  bool present(int index) const {
    switch (index) {
      case 0: return pseudonym.has_value();
      case 1: return category.has_value();
      default: return values.has_value();
    }
  }

  Result<void> read(StrictReader& reader, int index) {
    if (index == 2) {
      auto read = reader.read_values();
      if (!read) return std::unexpected(std::move(read).error());
      values = std::move(*read);
      return {};
    }
    auto read = reader.read_string();
    if (!read) return std::unexpected(std::move(read).error());
    (index == 0 ? pseudonym : category) = std::move(*read);
    return {};
  }
};

struct StrictReader::TableFields {
  static constexpr std::array<std::string_view, 4> names{"version", "document", "created",
                                                         "entries"};
  std::optional<std::uint32_t> version;
  std::optional<std::string> document;
  std::optional<std::uint64_t> created;
  std::optional<std::vector<Correspondence>> entries;

  static int index_of(std::string_view name) { return index_in(names, name); }

  bool present(int index) const {
    switch (index) {
      case 0: return version.has_value();
      case 1: return document.has_value();
      case 2: return created.has_value();
      default: return entries.has_value();
    }
  }

  Result<void> read(StrictReader& reader, int index) {
    switch (index) {
      case 0: {
        auto read = reader.read_unsigned(UINT32_MAX, "an unsigned 32-bit integer");
        if (!read) return std::unexpected(std::move(read).error());
        version = static_cast<std::uint32_t>(*read);
        return {};
      }
      case 1: {
        auto read = reader.read_string();
        if (!read) return std::unexpected(std::move(read).error());
        document = std::move(*read);
        return {};
      }
      case 2: {
        auto read = reader.read_unsigned(UINT64_MAX, "an unsigned 64-bit integer");
        if (!read) return std::unexpected(std::move(read).error());
        created = *read;
        return {};
      }
      default: {
        auto read = reader.read_entries();
        if (!read) return std::unexpected(std::move(read).error());
        entries = std::move(*read);
        return {};
      }
    }
  }
};

Result<Correspondence> StrictReader::read_entry() {
  EntryFields fields;
  if (auto read = read_record(fields, "an entry (object or array)"); !read) {
    return std::unexpected(std::move(read).error());
  }
  return Correspondence{std::move(*fields.pseudonym), std::move(*fields.category),
                        std::move(*fields.values)};
}

Result<std::vector<Correspondence>> StrictReader::read_entries() {
  std::vector<Correspondence> entries;
  auto read = read_array_of("an array of entries", [&](std::size_t) -> Result<void> {
    auto entry = read_entry();
    if (!entry) return std::unexpected(std::move(entry).error());
    entries.push_back(std::move(*entry));
    return {};
  });
  if (!read) return std::unexpected(std::move(read).error());
  return entries;
}

Result<Table> StrictReader::read_table() {
  TableFields fields;
  if (auto read = read_record(fields, "a table (object or array)"); !read) {
    return std::unexpected(std::move(read).error());
  }
  return Table{*fields.version, std::move(*fields.document), *fields.created,
               std::move(*fields.entries)};
}

}  // namespace

Result<Table> read_table_json(std::string_view plaintext) {
  return StrictReader(plaintext).read_document();
}

}  // namespace zephane::table
