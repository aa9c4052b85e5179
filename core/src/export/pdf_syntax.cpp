/*
 * Cuts raw PDF syntax into tokens and hands strings and stream bodies to the caller's sink.
 * scan_syntax drives the lexer and remembers the last outermost dictionary, so that a stream
 * arrives with the one before it. dictionary_name and dictionary_has run the same lexer over a
 * dictionary to look up a key, and string_text turns a string's bytes into UTF-8. No error is
 * reported: truncated syntax is read as far as it goes. Names, words and dictionaries are views,
 * so the scanned text must outlive them.
 */
#include "export/pdf_syntax.h"

#include <array>
#include <optional>

#include "zephane/text/unicode.h"

namespace zephane::exporting::detail {

namespace {

constexpr std::string_view stream_keyword = "stream";
constexpr std::string_view end_keyword = "endstream";

// What a byte is to the syntax, looked up: the lexer asks of every byte.
enum class ByteClass : unsigned char { regular, white, delimiter };

constexpr std::array<ByteClass, 256> byte_classes = [] {
  std::array<ByteClass, 256> classes{};
  // The length is given because the list begins with a NUL byte, which would otherwise end it at
  // once.
  for (const char c : std::string_view("\0\t\n\f\r ", 6)) {
    classes[static_cast<unsigned char>(c)] = ByteClass::white;
  }
  for (const char c : std::string_view("()<>[]{}/%")) {
    classes[static_cast<unsigned char>(c)] = ByteClass::delimiter;
  }
  return classes;
}();

// The cast matters where char is signed: a byte from 0x80 up would give a negative index.
ByteClass class_of(char c) { return byte_classes[static_cast<unsigned char>(c)]; }

bool is_white(char c) { return class_of(c) == ByteClass::white; }

bool is_regular(char c) { return class_of(c) == ByteClass::regular; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Looks at the characters only, not their order: "-120.5" passes, and so does a lone "-".
bool is_number(std::string_view token) {
  return !token.empty() && token.find_first_not_of("0123456789.+-") == std::string_view::npos;
}

enum class Kind {
  string,
  name,
  word,
  open_array,
  close_array,
  open_dictionary,
  close_dictionary,
  end
};

struct Token {
  Kind kind = Kind::end;
  std::string_view text;  // a name without its slash, a word, the source of a delimiter
  std::string bytes;      // a string's decoded bytes
};

// The tokens of PDF syntax, comments and white space left out.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : source_(source) {}

  std::size_t position() const { return at_; }
  // Clamped, so a caller may aim past the end and the next token is then Kind::end.
  void move_to(std::size_t position) { at_ = std::min(position, source_.size()); }

  Token next() {
    skip_white_and_comments();
    Token token;
    if (at_ >= source_.size()) return token;
    const char c = source_[at_];
    if (c == '(') {
      token.kind = Kind::string;
      token.bytes = literal_string();
    } else if (c == '<' && peek(1) == '<') {
      // "<<" has to be tested before "<", or a dictionary would be read as a hexadecimal string.
      token.kind = Kind::open_dictionary;
      at_ += 2;
    } else if (c == '<') {
      token.kind = Kind::string;
      token.bytes = hex_string();
    } else if (c == '>' && peek(1) == '>') {
      token.kind = Kind::close_dictionary;
      at_ += 2;
    } else if (c == '[' || c == ']') {
      token.kind = c == '[' ? Kind::open_array : Kind::close_array;
      ++at_;
    } else if (c == '/') {
      ++at_;
      token.kind = Kind::name;
      // Escapes such as "#20" stay as written, and "/" alone gives an empty name.
      token.text = regular_run();
    } else if (is_regular(c)) {
      token.kind = Kind::word;
      token.text = regular_run();
    } else {
      // A stray ">", "{", "}" or ")": nothing a reader shows.
      ++at_;
      return next();
    }
    return token;
  }

 private:
  char peek(std::size_t ahead) const {
    // NUL stands for "past the end": it matches none of the characters the callers compare with.
    return at_ + ahead < source_.size() ? source_[at_ + ahead] : '\0';
  }

  void skip_white_and_comments() {
    while (at_ < source_.size()) {
      if (is_white(source_[at_])) {
        ++at_;
      } else if (source_[at_] == '%') {
        while (at_ < source_.size() && source_[at_] != '\n' && source_[at_] != '\r') ++at_;
      } else {
        return;
      }
    }
  }

  std::string_view regular_run() {
    const std::size_t start = at_;
    while (at_ < source_.size() && is_regular(source_[at_])) ++at_;
    return source_.substr(start, at_ - start);
  }

  std::string literal_string() {
    std::string bytes;
    // Counts open parentheses, so balanced ones stay in the text: "(a(b)c)" gives "a(b)c". The
    // last closing one ends the string and is not kept; without it the string runs to the end of
    // the source.
    int depth = 1;
    ++at_;
    while (at_ < source_.size()) {
      const char c = source_[at_++];
      if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      } else if (c == '\\') {
        escaped(bytes);
        continue;
      }
      bytes += c;
    }
    return bytes;
  }

  void escaped(std::string& bytes) {
    if (at_ >= source_.size()) return;
    const char c = source_[at_++];
    switch (c) {
      case 'n':
        bytes += '\n';
        return;
      case 'r':
        bytes += '\r';
        return;
      case 't':
        bytes += '\t';
        return;
      case 'b':
        bytes += '\b';
        return;
      case 'f':
        bytes += '\f';
        return;
      // A backslash before a line end continues the string on the next line and adds nothing; CR
      // LF counts as one line end.
      case '\r':
        if (peek(0) == '\n') ++at_;
        return;
      case '\n':
        return;
      default:
        break;
    }
    // One to three octal digits: "\101" is 65, the letter A. Three digits can exceed a byte, and
    // the high bits are dropped: "\777" is 511, kept as 255.
    if (c >= '0' && c <= '7') {
      int value = c - '0';
      for (int i = 0; i < 2 && peek(0) >= '0' && peek(0) <= '7'; ++i) {
        value = value * 8 + (source_[at_++] - '0');
      }
      bytes += static_cast<char>(value & 0xFF);
      return;
    }
    // Any other escaped character stands for itself, which covers "\(", "\)" and "\\".
    bytes += c;
  }

  std::string hex_string() {
    std::string bytes;
    std::optional<int> high;
    ++at_;
    while (at_ < source_.size() && source_[at_] != '>') {
      const int value = hex_value(source_[at_++]);
      // White space and other characters that are not hexadecimal digits are skipped without
      // breaking a pair.
      if (value < 0) continue;
      if (high) {
        bytes += static_cast<char>(*high << 4 | value);
        high.reset();
      } else {
        high = value;
      }
    }
    // A missing last digit counts as zero: "<487>" gives the bytes 0x48 and 0x70.
    if (high) bytes += static_cast<char>(*high << 4);
    if (at_ < source_.size()) ++at_;
    return bytes;
  }

  std::string_view source_;
  std::size_t at_ = 0;
};

// Pairs of bytes as UTF-16 big-endian code units, an odd last byte ignored, unpaired
// surrogates as U+FFFD.
std::string decode_utf16be_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                 static_cast<unsigned char>(bytes[i + 1]));
  };
  const std::size_t end = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < end; i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 2 < end) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        text::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    text::append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : u);
  }
  return out;
}

// The strings a text array shows, joined: those that only numbers separate.
class ShownRun {
 public:
  explicit ShownRun(const SyntaxSink& sink) : sink_(sink) {}
  void add(std::string_view bytes) {
    joined_ += bytes;
    ++count_;
  }
  void end() {
    // A lone string has already been sent on its own, so only a join of two or more adds
    // something.
    if (count_ >= 2) sink_.string(joined_);
    joined_.clear();
    count_ = 0;
  }

 private:
  const SyntaxSink& sink_;
  std::string joined_;
  int count_ = 0;
};

// Past the data of an inline image: its end is "EI" between white space (or the end).
std::size_t after_inline_image(std::string_view syntax, std::size_t data) {
  for (std::size_t at = syntax.find("EI", data); at != std::string_view::npos;
       at = syntax.find("EI", at + 1)) {
    // The letters "EI" can occur by chance within the image's bytes, so both neighbours are
    // checked. If no occurrence qualifies, the rest of the syntax is skipped.
    const bool before = at > data && is_white(syntax[at - 1]);
    const bool after = at + 2 >= syntax.size() || !is_regular(syntax[at + 2]);
    if (before && after) return at + 2;
  }
  return syntax.size();
}

}  // namespace

// The byte order marks are tested first, then plain UTF-8, which also covers ASCII. Windows-1252
// comes last: a lone 0xE9 is not valid UTF-8 and becomes "é".
std::string string_text(std::string_view bytes) {
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16be_lossy(bytes.substr(2));
  if (bytes.starts_with("\xEF\xBB\xBF")) return text::decode_utf8_lossy(bytes.substr(3));
  if (text::is_valid_utf8(bytes)) return std::string(bytes);
  return text::decode_windows_1252(bytes);
}

void scan_syntax(std::string_view syntax, const SyntaxSink& sink) {
  Lexer lexer(syntax);
  ShownRun run(sink);
  int arrays = 0;
  int dictionaries = 0;
  std::size_t dictionary_start = 0;
  std::string_view last_dictionary;
  for (Token token = lexer.next(); token.kind != Kind::end; token = lexer.next()) {
    if (token.kind == Kind::string) {
      // Each string is sent alone as well as in its run: "[(Du) -20 (pont)]" gives "Du", "pont",
      // then "Dupont" at the closing bracket.
      sink.string(token.bytes);
      if (arrays > 0) run.add(token.bytes);
      continue;
    }
    if (token.kind == Kind::word && arrays > 0 && is_number(token.text)) continue;
    // Any other token ends the run, so strings it separates are never joined.
    run.end();
    switch (token.kind) {
      case Kind::open_array:
        ++arrays;
        break;
      case Kind::close_array:
        if (arrays > 0) --arrays;
        break;
      case Kind::open_dictionary:
        // The lexer stands just after "<<", so two bytes back is where the dictionary starts.
        // Inner dictionaries only change the depth.
        if (dictionaries++ == 0) dictionary_start = lexer.position() - 2;
        break;
      case Kind::close_dictionary:
        if (dictionaries > 0 && --dictionaries == 0) {
          last_dictionary = syntax.substr(dictionary_start, lexer.position() - dictionary_start);
        }
        break;
      case Kind::word:
        if (token.text == "ID") {
          // One byte of white space follows "ID" before the image data, hence the + 1. Reading on
          // as syntax would take the image's bytes for strings and brackets.
          lexer.move_to(after_inline_image(syntax, lexer.position() + 1));
        } else if (token.text == stream_keyword) {
          std::size_t start = lexer.position();
          if (start < syntax.size() && syntax[start] == '\r') ++start;
          if (start < syntax.size() && syntax[start] == '\n') ++start;
          // The end is searched for, not computed from a length in the dictionary; without the
          // keyword the stream runs to the end of the syntax. A line end before the keyword stays
          // in the data.
          const std::size_t end = std::min(syntax.find(end_keyword, start), syntax.size());
          if (sink.stream) sink.stream(last_dictionary, syntax.substr(start, end - start));
          lexer.move_to(end + end_keyword.size());
          // A stream uses up its dictionary, and the depths restart at zero so that a bracket left
          // open earlier does not affect what follows.
          last_dictionary = {};
          arrays = 0;
          dictionaries = 0;
        }
        break;
      default:
        break;
    }
  }
  run.end();
}

namespace {

// The tokens of the dictionary's own level, from just after its "<<".
template <typename Visit>
void visit_top_level(std::string_view dictionary, Visit visit) {
  Lexer lexer(dictionary);
  if (lexer.next().kind != Kind::open_dictionary) return;
  int depth = 0;
  for (Token token = lexer.next(); token.kind != Kind::end; token = lexer.next()) {
    if (token.kind == Kind::open_dictionary || token.kind == Kind::open_array) {
      // An opening token is shown to the visitor only at the outer level, and what it encloses is
      // passed over. The visitor returns false to stop.
      if (depth++ == 0 && !visit(token, lexer)) return;
    } else if (token.kind == Kind::close_dictionary || token.kind == Kind::close_array) {
      // A closing token at depth zero is the dictionary's own end.
      if (depth-- == 0) return;
    } else if (depth == 0 && !visit(token, lexer)) {
      return;
    }
  }
}

}  // namespace

std::string dictionary_name(std::string_view dictionary, std::string_view key) {
  std::string found;
  bool is_value = false;
  visit_top_level(dictionary, [&](const Token& token, Lexer& lexer) {
    if (!is_value) {
      // Once the key is seen, the next token visited is its value.
      is_value = token.kind == Kind::name && token.text == key;
      return true;
    }
    if (token.kind == Kind::name) {
      found = token.text;
    } else if (token.kind == Kind::open_array) {
      // Of an array only the first entry counts: for "/Filter [/A /B]" the answer is "A".
      // Advancing the shared lexer here is harmless, since the visit ends just below.
      const Token first = lexer.next();
      if (first.kind == Kind::name) found = first.text;
    }
    // A value of another kind leaves the result empty, as a missing key does.
    return false;
  });
  return found;
}

bool dictionary_has(std::string_view dictionary, std::string_view key) {
  bool found = false;
  visit_top_level(dictionary, [&](const Token& token, Lexer&) {
    // Overwritten at each token, so the visit must stop at the first match to keep it.
    found = token.kind == Kind::name && token.text == key;
    return !found;
  });
  return found;
}

}  // namespace zephane::exporting::detail
