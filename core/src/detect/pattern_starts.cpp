#include "detect/pattern_starts.h"

#include <string>
#include <unordered_set>

#include "zephane/detect/word_lists.h"

namespace zephane::detect::starts {

namespace {

// The byte at `i`, or none past the end.
struct Reader {
  std::string_view text;

  bool has(std::size_t i) const { return i < text.size(); }
  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(text[i]); }
  bool is(std::size_t i, char c) const { return has(i) && text[i] == c; }
  bool is_other(std::size_t i) const { return has(i) && at(i) >= 0x80; }
  bool is_digit(std::size_t i) const { return has(i) && at(i) >= '0' && at(i) <= '9'; }
  bool digit_or_other(std::size_t i) const { return is_digit(i) || is_other(i); }
  bool is_upper(std::size_t i) const { return has(i) && at(i) >= 'A' && at(i) <= 'Z'; }
  bool is_hex(std::size_t i) const {
    if (!has(i)) return false;
    const unsigned char c = at(i);
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
  }

  // The end of the run of bytes from `i` that `member` accepts.
  template <typename Member>
  std::size_t run_end(std::size_t i, Member member) const {
    while (has(i) && member(at(i))) ++i;
    return i;
  }

  // The end of the ASCII digits from `i`.
  std::size_t digits_end(std::size_t i) const {
    return run_end(i, [](unsigned char c) { return c >= '0' && c <= '9'; });
  }

  // Past the spaces and line-break characters from `i`, at most three.
  std::size_t after_break(std::size_t i) const {
    for (int n = 0; n < 3 && (is(i, ' ') || is(i, '\r') || is(i, '\n')); ++n) ++i;
    return i;
  }
};

enum class Digits { absent, unknown, present };

// Whether `count` digits stand at `i`: unknown when a byte outside ASCII comes first (a
// digit of another script, which "\d" takes).
Digits digits_at(const Reader& r, std::size_t i, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    if (r.is_other(i + k)) return Digits::unknown;
    if (!r.is_digit(i + k)) return Digits::absent;
  }
  return Digits::present;
}

// A run of ASCII digits from `at` whose length is within [low, high] and that is followed by
// a byte `follows` accepts; a run ending on a byte outside ASCII is let through.
template <typename Follows>
bool digit_run(const Reader& r, std::size_t at, std::size_t low, std::size_t high,
               Follows follows) {
  const std::size_t end = r.digits_end(at);
  if (r.is_other(end)) return true;
  const std::size_t length = end - at;
  return length >= low && length <= high && r.has(end) && follows(r.at(end));
}

std::size_t sequence_length(unsigned char lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// "\xC5\xBF" ("ſ") and "\xE2\x84\xAA" (the Kelvin sign) fold to "s" and "k" in the
// e-mail pattern's class.
bool is_local_part_ascii(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '.' ||
         c == '_' || c == '%' || c == '+' || c == '-';
}

bool is_legal_form_start(unsigned char a, unsigned char b) {
  return (a == 'S' && (b == 'A' || b == 'C' || b == 'N' || b == 'E')) ||
         (a == 'E' && b == 'U') || (a == 'G' && b == 'I');
}

}  // namespace

std::optional<text::Span> email_windows(std::string_view text, std::size_t from) {
  for (std::size_t after = from;;) {
    const std::size_t at_sign = text.find('@', after);
    if (at_sign == std::string_view::npos) return std::nullopt;
    // Back over the local part, which no "@" interrupts: an address begins within it.
    std::size_t start = at_sign;
    while (start > from) {
      const std::string_view before = text.substr(from, start - from);
      if (is_local_part_ascii(static_cast<unsigned char>(before.back()))) {
        --start;
      } else if (before.ends_with("\xC5\xBF")) {
        start -= 2;
      } else if (before.ends_with("\xE2\x84\xAA")) {
        start -= 3;
      } else {
        break;
      }
    }
    if (start < at_sign) return text::Span{start, at_sign - 1};
    after = at_sign + 1;
  }
}

bool iban_number(std::string_view text, std::size_t at) {
  const Reader r{text};
  return r.is_upper(at) && r.is_upper(at + 1) && r.digit_or_other(at + 2) &&
         (r.is_other(at + 2) || r.digit_or_other(at + 3));
}

bool nir_number(std::string_view text, std::size_t at) {
  const Reader r{text};
  if (!r.is(at, '1') && !r.is(at, '2')) return false;
  const std::size_t year = r.after_break(at + 1);
  return r.digit_or_other(year) && (r.is_other(year) || r.digit_or_other(year + 1));
}

bool card_number(std::string_view text, std::size_t at) {
  const Reader r{text};
  const Digits group = digits_at(r, at, 4);
  if (group != Digits::present) return group == Digits::unknown;
  const std::size_t next = at + 4;
  return r.digit_or_other(next) || r.is(next, ' ') || r.is(next, '-') || r.is(next, '\r') ||
         r.is(next, '\n');
}

bool siret_number(std::string_view text, std::size_t at) {
  const Reader r{text};
  const Digits group = digits_at(r, at, 3);
  if (group != Digits::present) return group == Digits::unknown;
  return r.digit_or_other(r.after_break(at + 3));
}

bool street(std::string_view text, std::size_t at) {
  return digit_run(Reader{text}, at, 1, 4, [](unsigned char c) {
    return c == ' ' || c == ',' || c == 'b' || c == 'B' || c == 't' || c == 'T';
  });
}

bool postcode_city(std::string_view text, std::size_t at) {
  const Reader r{text};
  std::size_t digits = at;
  if (r.is(at, 'F')) {
    if (!r.is(at + 1, '-')) return false;
    digits += 2;
  }
  const Digits code = digits_at(r, digits, 5);
  if (code != Digits::present) return code == Digits::unknown;
  return r.is(digits + 5, ' ');
}

bool numeric_date(std::string_view text, std::size_t at) {
  return digit_run(Reader{text}, at, 1, 2,
                   [](unsigned char c) { return c == '/' || c == '.' || c == '-'; });
}

bool written_date(std::string_view text, std::size_t at) {
  const Reader r{text};
  if (r.is(at, '1') && (r.is(at + 1, 'e') || r.is(at + 1, 'E'))) return true;  // "1er"
  return digit_run(r, at, 1, 2, [](unsigned char c) { return c == ' '; });
}

bool plate_number(std::string_view text, std::size_t at) {
  const Reader r{text};
  const auto plate_letter = [&](std::size_t i) {
    return r.is_upper(i) && !r.is(i, 'I') && !r.is(i, 'O') && !r.is(i, 'U');
  };
  return plate_letter(at) && plate_letter(at + 1) && (r.is(at + 2, '-') || r.is(at + 2, ' ')) &&
         r.digit_or_other(at + 3);
}

bool initial_caps(std::string_view text, std::size_t at) {
  const Reader r{text};
  // A capital (any character outside ASCII may be one of the accented capitals), then ".".
  const auto capital_then_stop = [&](std::size_t i) {
    if (!r.has(i)) return false;
    if (r.at(i) < 0x80) return r.is_upper(i) && r.is(i + 1, '.');
    return r.is(i + sequence_length(r.at(i)), '.');
  };
  if (at == 0 && capital_then_stop(0)) return true;  // "^" then the initial
  if (!r.has(at)) return false;
  const unsigned char c = r.at(at);
  if (c >= 0x80) return capital_then_stop(at + sequence_length(c));  // maybe a Unicode space
  return (c == ' ' || (c >= '\t' && c <= '\r') || c == '(') && capital_then_stop(at + 1);
}

bool firstname_caps(std::string_view text, std::size_t at) {
  static const std::unordered_set<std::string_view> names(first_names().begin(),
                                                          first_names().end());
  // A first name ends where a hyphen or the gap before the next name begins.
  const std::size_t end = text.find_first_of("- \r\n", at);
  return names.contains(text.substr(at, end == std::string_view::npos ? end : end - at));
}

bool reference_code(std::string_view text, std::size_t at) {
  const Reader r{text};
  const std::size_t end = r.run_end(at, [](unsigned char c) { return c >= 'A' && c <= 'Z'; });
  const std::size_t letters = end - at;
  return letters >= 1 && letters <= 5 && r.is(end, '-') && r.digit_or_other(end + 1) &&
         (r.is_other(end + 1) || r.digit_or_other(end + 2));
}

bool company_form(std::string_view text, std::size_t at) {
  const Reader r{text};
  // The capitals, digits, "&", apostrophes, hyphens and spaces of the name (any byte outside
  // ASCII may be an accented capital or "’"), among which the legal form stands.
  const std::size_t end = r.run_end(at, [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '&' || c == '\'' ||
           c == '-' || c == ' ' || c >= 0x80;
  });
  // The form stands at the start or after a space: from word to word.
  const std::string_view run = text.substr(0, end);
  for (std::size_t form = at; form + 1 < end;) {
    if (is_legal_form_start(r.at(form), r.at(form + 1))) return true;
    const std::size_t space = run.find(' ', form);
    if (space == std::string_view::npos) break;
    form = space + 1;
  }
  return false;
}

bool ipv4_address(std::string_view text, std::size_t at) {
  return digit_run(Reader{text}, at, 1, 3, [](unsigned char c) { return c == '.'; });
}

bool ipv6_address(std::string_view text, std::size_t at) {
  const Reader r{text};
  std::size_t end = at;
  while (end - at < 5 && r.is_hex(end)) ++end;
  return end > at && end - at <= 4 && r.is(end, ':');
}

bool mac_address(std::string_view text, std::size_t at) {
  const Reader r{text};
  return r.is_hex(at) && r.is_hex(at + 1) && (r.is(at + 2, ':') || r.is(at + 2, '-')) &&
         r.is_hex(at + 3) && r.is_hex(at + 4);
}

bool postcode_nl_city(std::string_view text, std::size_t at) {
  const Reader r{text};
  const Digits code = digits_at(r, at, 5);
  if (code != Digits::present) return code == Digits::unknown;
  const std::size_t after = r.run_end(at + 5, [](unsigned char c) { return c == ' '; });
  return r.is(after, '\r') || r.is(after, '\n');
}

bool name_function(std::string_view text, std::size_t at) {
  const Reader r{text};
  // The letters, hyphens, apostrophes and spaces of the name (any byte outside ASCII may be
  // an accented letter or "’"), then the comma before the function.
  const std::size_t end = r.run_end(at, [](unsigned char c) {
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '\'' || c == '-' || c == ' ' ||
           c >= 0x80;
  });
  return r.is(end, ',');
}

}  // namespace zephane::detect::starts
