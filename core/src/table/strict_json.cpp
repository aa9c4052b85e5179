/*
 * Reads JSON text in one forward pass, with pos_ as the shared cursor that the scans move and
 * error() measures from. The public readers skip white space, look at the next byte and either
 * scan the kind they want or leave the value to skip_wrong_value. Containers go through walk_array
 * and walk_object, which call back for each element or member and track nesting through enter(). A
 * failure is passed up and leaves pos_ and depth_ as they stood, so reading ends there; finish()
 * comes last, once the value is read.
 */
#include "table/strict_json.h"

#include "zephane/text/unicode.h"

namespace zephane::table {

namespace {

// Unknown members may nest; a bound keeps the reader's stack small.
constexpr int max_depth = 128;

std::string_view kind_name(StrictJson::Kind kind) {
  using enum StrictJson::Kind;
  switch (kind) {
    case null:
      return "null";
    case boolean:
      return "boolean";
    case number:
      return "number";
    case string:
      return "string";
    case array:
      return "array";
    case object:
      return "object";
  }
  return "value";
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
Result<StrictJson::Kind> as_kind(Result<T> done, StrictJson::Kind kind) {
  if (!done) return std::unexpected(std::move(done).error());
  return kind;
}

}  // namespace

std::unexpected<std::string> StrictJson::error(std::string_view description) const {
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

std::unexpected<std::string> StrictJson::end_of_input(std::string_view while_parsing) const {
  return error("unexpected end of input while parsing " + std::string(while_parsing));
}

std::unexpected<std::string> StrictJson::wrong_type(Kind found, std::string_view expected) const {
  return error("invalid type: " + std::string(kind_name(found)) + ", expected " +
               std::string(expected));
}

// Fails in either case: a syntax fault inside the value takes precedence, otherwise the type error
// is placed at the end of the value.
std::unexpected<std::string> StrictJson::skip_wrong_value(std::string_view expected) {
  auto kind = skip_value();
  if (!kind) return std::unexpected(std::move(kind).error());
  return wrong_type(*kind, expected);
}

void StrictJson::skip_white() {
  while (next_is(' ') || next_is('\t') || next_is('\n') || next_is('\r')) ++pos_;
}

Result<void> StrictJson::finish() {
  skip_white();
  if (at_end()) return {};
  ++pos_;
  return error("trailing characters");
}

// Values of any kind ------------------------------------------------------------------

Result<StrictJson::Kind> StrictJson::skip_value() {
  skip_white();
  if (at_end()) return end_of_input("a value");
  switch (in_[pos_]) {
    case '{':
      // Nested values come back into this function through skip_member, one level of recursion per
      // container, until enter() refuses.
      return as_kind(walk_object([this](const std::string&) { return skip_member(); }),
                     Kind::object);
    case '[':
      return as_kind(walk_array([this](std::size_t) { return skip_member(); }), Kind::array);
    case '"':
      return as_kind(scan_string(nullptr), Kind::string);
    case 't':
      return literal("true", Kind::boolean);
    case 'f':
      return literal("false", Kind::boolean);
    case 'n':
      return literal("null", Kind::null);
    default:
      break;
  }
  if (next_is('-') || is_digit(in_[pos_])) return as_kind(scan_number(), Kind::number);
  ++pos_;
  return error("expected a value");
}

Result<void> StrictJson::skip_member() {
  auto kind = skip_value();
  if (!kind) return std::unexpected(std::move(kind).error());
  return {};
}

// Checks the word alone, not what follows it: "nullx" succeeds here and the x is left for the code
// that reads on to refuse.
Result<StrictJson::Kind> StrictJson::literal(std::string_view word, Kind kind) {
  for (const char expected : word) {
    if (at_end()) return end_of_input("a value");
    if (in_[pos_++] != expected) return error("invalid literal");
  }
  return kind;
}

// Numbers ------------------------------------------------------------------------------

Result<void> StrictJson::digits() {
  if (at_end()) return end_of_input("a number");
  if (!is_digit(in_[pos_])) {
    ++pos_;
    return error("invalid number");
  }
  while (!at_end() && is_digit(in_[pos_])) ++pos_;
  return {};
}

Result<StrictJson::NumberToken> StrictJson::scan_number() {
  NumberToken token;
  if (next_is('-')) {
    token.negative = true;
    ++pos_;
  }
  const std::size_t start = pos_;
  // A leading zero stands alone: from "012" only the 0 is taken, and the 1 is left for whatever
  // reads next to refuse.
  if (next_is('0')) {
    ++pos_;
  } else if (auto whole = digits(); !whole) {
    return std::unexpected(std::move(whole).error());
  }
  token.digits = in_.substr(start, pos_ - start);
  if (next_is('.')) {
    token.integral = false;
    ++pos_;
    if (auto fraction = digits(); !fraction) return std::unexpected(std::move(fraction).error());
  }
  if (next_is('e') || next_is('E')) {
    token.integral = false;
    ++pos_;
    if (next_is('+') || next_is('-')) ++pos_;
    if (auto exponent = digits(); !exponent) return std::unexpected(std::move(exponent).error());
  }
  return token;
}

Result<std::uint64_t> StrictJson::read_unsigned(std::uint64_t max, std::string_view expected) {
  skip_white();
  // A minus sign goes on to scan_number, so that -5 is reported as a negative integer and not as a
  // wrong type.
  if (!next_is('-') && (at_end() || !is_digit(in_[pos_]))) return skip_wrong_value(expected);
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
    // Tests value * 10 + d <= max without overflowing. With max 4294967295 and value 429496729, a
    // 5 gives (max - 5) / 10 = 429496729 and passes, while a 6 gives 429496728 and is refused. max
    // must be at least 9, or max - d could wrap.
    if (value > (max - d) / 10) {
      return error("invalid value: integer too large, expected " + std::string(expected));
    }
    value = value * 10 + d;
  }
  return value;
}

// Strings ------------------------------------------------------------------------------

Result<std::uint16_t> StrictJson::hex_unit() {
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
Result<char32_t> StrictJson::unicode_escape() {
  auto first = hex_unit();
  if (!first) return std::unexpected(std::move(first).error());
  if (*first >= 0xDC00 && *first <= 0xDFFF) return error("lone surrogate in \\u escape");
  if (*first < 0xD800 || *first > 0xDBFF) return static_cast<char32_t>(*first);
  // Input that ends here, or right after the next backslash, is reported as cut short and not as a
  // lone surrogate; pos_ moves to the end so that the column counts that backslash.
  if (at_end() || in_.substr(pos_) == "\\") {
    pos_ = in_.size();
    return end_of_input("a string");
  }
  if (in_.substr(pos_, 2) != "\\u") return error("lone surrogate in \\u escape");
  pos_ += 2;
  auto second = hex_unit();
  if (!second) return std::unexpected(std::move(second).error());
  if (*second < 0xDC00 || *second > 0xDFFF) return error("lone surrogate in \\u escape");
  // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return static_cast<char32_t>(0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
}

// Entered just past the backslash. The next byte is consumed before it is judged, so the column of
// a fault includes it.
Result<void> StrictJson::escape(std::string* out) {
  if (at_end()) return end_of_input("a string");
  char plain = 0;
  switch (in_[pos_++]) {
    case '"':
      plain = '"';
      break;
    case '\\':
      plain = '\\';
      break;
    case '/':
      plain = '/';
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u': {
      auto code_point = unicode_escape();
      if (!code_point) return std::unexpected(std::move(code_point).error());
      if (out != nullptr) text::append_utf8(*out, *code_point);
      return {};
    }
    default:
      return error("invalid escape");
  }
  if (out != nullptr) out->push_back(plain);
  return {};
}

// From the opening quote to past the closing one; `out` is null when the text is only
// checked.
Result<void> StrictJson::scan_string(std::string* out) {
  // Callers have already seen the opening quote, so it is stepped over unchecked.
  ++pos_;
  while (true) {
    if (at_end()) return end_of_input("a string");
    const auto byte = static_cast<std::uint8_t>(in_[pos_]);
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
      // The length tells a decoding failure from a real U+FFFD in the text, which takes three
      // bytes in UTF-8 and is accepted.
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

Result<std::string> StrictJson::read_string() {
  skip_white();
  if (!next_is('"')) return skip_wrong_value("a string");
  std::string value;
  if (auto scanned = scan_string(&value); !scanned) {
    return std::unexpected(std::move(scanned).error());
  }
  return value;
}

// Containers ---------------------------------------------------------------------------

Result<void> StrictJson::enter() {
  // The walkers lower depth_ again when a container closes, so it counts the open ones only: 128
  // may be open at once and the 129th is refused.
  if (++depth_ > max_depth) return error("nesting too deep");
  return {};
}

}  // namespace zephane::table
