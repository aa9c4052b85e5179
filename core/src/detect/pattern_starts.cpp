#include "detect/pattern_starts.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <unordered_set>

#include "detect/ascii.h"
#include "detect/pattern_pieces.h"
#include "detect/spaces.h"
#include "detect/word_lists.h"
#include "zephane/text/unicode.h"

namespace zephane::detect::starts {

namespace {

// How far a check reads a run of name letters or words: a longer run is left to the engine,
// whose search the time budget bounds, so that a text of words without end ("Jean Jean …")
// costs each place a few hundred bytes at most.
constexpr std::size_t longest_run = 256;

// The byte at `i`, or none past the end.
struct Reader {
  std::string_view text;

  bool has(std::size_t i) const { return i < text.size(); }
  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(text[i]); }
  bool is(std::size_t i, char c) const { return has(i) && text[i] == c; }
  bool is_other(std::size_t i) const { return has(i) && at(i) >= 0x80; }
  bool is_digit(std::size_t i) const { return has(i) && is_ascii_digit(at(i)); }
  bool digit_or_other(std::size_t i) const { return is_digit(i) || is_other(i); }
  bool is_upper(std::size_t i) const { return has(i) && is_ascii_upper(at(i)); }
  bool is_hex(std::size_t i) const { return has(i) && is_ascii_hex(at(i)); }

  // The end of the run of bytes from `i` that `member` accepts.
  template <typename Member>
  std::size_t run_end(std::size_t i, Member member) const {
    while (has(i) && member(at(i))) ++i;
    return i;
  }

  // run_end, or none when the run goes on for `longest_run` bytes.
  template <typename Member>
  std::optional<std::size_t> bounded_run_end(std::size_t i, Member member) const {
    const std::size_t limit = i + longest_run;
    const std::size_t end = std::min(limit, text.size());
    while (i < end && member(at(i))) ++i;
    if (i == limit) return std::nullopt;
    return i;
  }

  // The length of the space at `i` (detect/spaces.h), or 0.
  std::size_t space_at(std::size_t i) const { return space_length(text, i); }

  // The end of the spaces from `i`.
  std::size_t spaces_end(std::size_t i) const {
    for (std::size_t length; (length = space_at(i)) != 0;) i += length;
    return i;
  }

  // The end of the ASCII digits from `i`.
  std::size_t digits_end(std::size_t i) const {
    return run_end(i, [](unsigned char c) { return c >= '0' && c <= '9'; });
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

// Whether a word boundary may follow a digit at `i`: the end, or any character but an ASCII
// word character (one outside ASCII may be a letter or not).
bool boundary_after_digit(const Reader& r, std::size_t i) {
  return !r.has(i) || r.is_other(i) || !is_ascii_word(r.at(i));
}

// The separators that number patterns allow before a group of digits: "(?:[ ]?\r?\n|[ ])?",
// and the same with a hyphen, or with a hyphen and a full stop.
enum class Separators { line_or_space, hyphen_too, stop_too };

// Where each separator that may stand at `i` ends, the empty one first; returns how many.
std::size_t separator_ends(const Reader& r, std::size_t i, Separators kind,
                           std::array<std::size_t, 4>& ends) {
  std::size_t count = 0;
  ends[count++] = i;
  if ((kind != Separators::line_or_space && r.is(i, '-')) ||
      (kind == Separators::stop_too && r.is(i, '.'))) {
    ends[count++] = i + 1;
  }
  std::size_t line = i;
  if (r.is(i, ' ')) {
    ends[count++] = i + 1;
    ++line;
  }
  if (r.is(line, '\r')) ++line;
  if (r.is(line, '\n')) ends[count++] = line + 1;
  return count;
}

struct DigitGroup {
  std::size_t min;
  std::size_t max;
};

// Whether `groups` of ASCII digits may stand from `i`, each after a separator of `kind` (the
// first one after none when `first`), followed by what `then` accepts; every way the pattern
// could take is tried. A byte outside ASCII where a digit may stand lets the place through.
template <typename Then>
bool digit_groups_at(const Reader& r, std::size_t i, std::span<const DigitGroup> groups,
                     Separators kind, bool first, Then then) {
  if (groups.empty()) return then(i);
  const DigitGroup group = groups.front();
  std::array<std::size_t, 4> starts{i};
  const std::size_t start_count = first ? 1 : separator_ends(r, i, kind, starts);
  for (std::size_t s = 0; s < start_count; ++s) {
    const std::size_t start = starts[s];
    std::size_t count = 0;
    while (count < group.max && r.is_digit(start + count)) ++count;
    if (count < group.max && r.is_other(start + count)) return true;
    for (std::size_t take = count; take >= group.min && take > 0; --take) {
      if (digit_groups_at(r, start + take, groups.subspan(1), kind, false, then)) return true;
    }
  }
  return false;
}

std::size_t sequence_length(unsigned char lead) { return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

bool is_local_part_ascii(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '.' ||
         c == '_' || c == '%' || c == '+' || c == '-';
}

// A piece of a pattern compiled alone, as its pattern is, to tell where it may begin.
text::Regex piece_alone(std::initializer_list<std::string_view> parts) {
  std::string piece;
  for (const std::string_view part : parts) piece += part;
  return text::Regex::compile_fixed(text::with_no_break_spaces(piece), text::StartPlaces::derived);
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
      // A byte outside ASCII may belong to a letter of the local part: let it through.
      const auto byte = static_cast<unsigned char>(before.back());
      if (!is_local_part_ascii(byte) && byte < 0x80) break;
      --start;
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
  // The year and the month (taken as any two digits), then the department: two digits,
  // "2A" or "2B"; the rest is left to the engine.
  static constexpr std::array<DigitGroup, 2> year_month{{{2, 2}, {2, 2}}};
  const auto department_follows = [&](std::size_t i) {
    std::array<std::size_t, 4> ends{};
    const std::size_t end_count = separator_ends(r, i, Separators::line_or_space, ends);
    for (std::size_t e = 0; e < end_count; ++e) {
      const std::size_t department = ends[e];
      if (r.is_other(department)) return true;
      if (!r.is_digit(department)) continue;
      const std::size_t second = department + 1;
      if (r.digit_or_other(second) ||
          (r.is(department, '2') && (r.is(second, 'A') || r.is(second, 'B')))) {
        return true;
      }
    }
    return false;
  };
  return digit_groups_at(r, at + 1, year_month, Separators::line_or_space, false,
                         department_follows);
}

bool card_number(std::string_view text, std::size_t at) {
  // Four digits, then either grouping of the rest.
  static constexpr std::array<DigitGroup, 1> first{{{4, 4}}};
  static constexpr std::array<DigitGroup, 3> rest_4_4_x{{{4, 4}, {4, 4}, {1, 7}}};
  static constexpr std::array<DigitGroup, 2> rest_6_5{{{6, 6}, {5, 5}}};
  const Reader r{text};
  const auto boundary = [&](std::size_t i) { return boundary_after_digit(r, i); };
  return digit_groups_at(r, at, first, Separators::hyphen_too, true, [&](std::size_t i) {
    return digit_groups_at(r, i, rest_4_4_x, Separators::hyphen_too, false, boundary) ||
           digit_groups_at(r, i, rest_6_5, Separators::hyphen_too, false, boundary);
  });
}

bool siret_number(std::string_view text, std::size_t at) {
  static constexpr std::array<DigitGroup, 4> groups{{{3, 3}, {3, 3}, {3, 3}, {5, 5}}};
  const Reader r{text};
  return digit_groups_at(r, at, groups, Separators::line_or_space, true,
                         [&](std::size_t i) { return boundary_after_digit(r, i); });
}

bool phone_number(std::string_view text, std::size_t at) {
  const Reader r{text};
  // "+33" and "0033" are left to the engine; "0" must open a number of ten digits.
  if (!r.is(at, '0') || r.is(at + 1, '0') || r.is_other(at + 1)) return true;
  if (!r.is_digit(at + 1)) return false;
  static constexpr std::array<DigitGroup, 4> pairs{{{2, 2}, {2, 2}, {2, 2}, {2, 2}}};
  return digit_groups_at(r, at + 2, pairs, Separators::stop_too, false,
                         [&](std::size_t i) { return boundary_after_digit(r, i); });
}

bool street(std::string_view text, std::size_t at) {
  static const text::Regex after_number = piece_alone({"(?i)", pieces::street_after_number});
  const Reader r{text};
  const std::size_t digits_end = r.digits_end(at);
  if (r.is_other(digits_end)) return true;
  if (digits_end == at || digits_end - at > 4) return false;
  return after_number.may_begin_at(text, digits_end);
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
  return r.space_at(digits + 5) != 0;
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
  if (!plate_letter(at) || !plate_letter(at + 1)) return false;
  const std::size_t separator = r.is(at + 2, '-') ? 1 : r.space_at(at + 2);
  return separator != 0 && r.digit_or_other(at + 2 + separator);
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
  static const std::size_t longest_name =
      std::max_element(names.begin(), names.end(), [](std::string_view a, std::string_view b) {
        return a.size() < b.size();
      })->size();
  // A first name ends where a hyphen or the gap before the next name begins; a word longer
  // than every listed name is none of them.
  const std::string_view head = text.substr(at, longest_name + 1);
  std::size_t end = 0;
  for (; end < head.size(); ++end) {
    const char c = head[end];
    if (c == '-' || c == '\r' || c == '\n' || space_length(head, end) != 0) break;
  }
  return names.contains(head.substr(0, end));
}

bool iso_date(std::string_view text, std::size_t at) {
  const Reader r{text};
  if (!(r.is(at, '1') && r.is(at + 1, '9')) && !(r.is(at, '2') && r.is(at + 1, '0'))) {
    return false;
  }
  const Digits year_end = digits_at(r, at + 2, 2);
  if (year_end != Digits::present) return year_end == Digits::unknown;
  return r.is(at + 4, '-');
}

bool reference_code(std::string_view text, std::size_t at) {
  const Reader r{text};
  const std::size_t end = r.run_end(at, [](unsigned char c) { return c >= 'A' && c <= 'Z'; });
  const std::size_t letters = end - at;
  return letters >= 1 && letters <= 5 && r.is(end, '-') && r.digit_or_other(end + 1) &&
         (r.is_other(end + 1) || r.digit_or_other(end + 2));
}

bool company_form(std::string_view text, std::size_t at) {
  static const text::Regex legal_form = piece_alone(
      {"(?:", pieces::legal_forms_after_name, "|", pieces::legal_forms_before_name, ")"});
  const Reader r{text};
  // The words of the name: capitals, digits, "&", apostrophes and hyphens (any character
  // outside ASCII but a space may be an accented capital or "’"), between spaces. The legal
  // form opens one of the first five: it follows at most four words of the name, or comes
  // first.
  std::size_t word = at;
  for (int index = 0; index < 5 && r.has(word); ++index) {
    if (legal_form.may_begin_at(text, word)) return true;
    std::size_t end = word;
    for (const std::size_t limit = word + longest_run; r.has(end); ++end) {
      if (end == limit) return true;
      const unsigned char c = r.at(end);
      if (c == ' ' || (c >= 0x80 && r.space_at(end) != 0)) break;
      if (c < 0x80 && !is_ascii_upper(c) && !is_ascii_digit(c) && c != '&' && c != '\'' &&
          c != '-') {
        return false;
      }
    }
    if (end == word || !r.has(end)) return false;
    word = r.spaces_end(end);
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
  const std::size_t after = r.spaces_end(at + 5);
  return r.is(after, '\r') || r.is(after, '\n');
}

bool name_function(std::string_view text, std::size_t at) {
  static const text::Regex function = piece_alone({pieces::function_words});
  const Reader r{text};
  // The letters, hyphens, apostrophes and spaces of the name (any byte outside ASCII may be
  // an accented letter or "’"), then the comma before the function.
  const std::optional<std::size_t> end = r.bounded_run_end(at, [](unsigned char c) {
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '\'' || c == '-' || c == ' ' ||
           c >= 0x80;
  });
  if (!end) return true;
  if (!r.is(*end, ',')) return false;
  return function.may_begin_at(text, r.spaces_end(*end + 1));
}

bool may_end_with_birth_lead_in(std::string_view window) {
  return (window.ends_with(':') || space_length_before(window, window.size()) != 0) &&
         window.find_first_of("nN") != std::string_view::npos;
}

std::string_view city_continuation_window(std::string_view text, std::size_t end) {
  if (end >= text.size() || text[end] != ',') return {};
  std::size_t i = end + 1;
  while (i < text.size()) {
    const text::DecodedChar d = text::decode_at(text, i);
    const char32_t c = d.code_point;
    i += d.length;
    const bool in_words = c == ' ' || c == U'\u00A0' || c == U'\u202F' || c == U'\u2007' ||
                          c == '\'' || c == U'\u2019' || c == '-' || text::is_upper(c);
    if (in_words) continue;
    if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
    break;
  }
  return text.substr(end, i - end);
}

}  // namespace zephane::detect::starts
