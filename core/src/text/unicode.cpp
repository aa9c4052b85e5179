/*
 * Classifies Unicode characters, changes their case and decomposes them through ICU, and steps
 * through UTF-8 text with code of its own. The walking functions share one scheme: decode_at gives
 * a character and its length in bytes, and the loop moves on by that length. A malformed byte
 * comes back as U+FFFD with length 1, so walks over broken text still advance and end. Conversions
 * of whole strings pass through ICU's UTF-16 strings and back. No state is kept between calls.
 */
#include "zephane/text/unicode.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "text/eight_bytes.h"

namespace zephane::text {

namespace {

constexpr char32_t replacement_char = 0xFFFD;

bool has_category(char32_t c, std::uint32_t mask) {
  // The mask holds one bit for each general category, so a single lookup tests several categories
  // joined with `|`.
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

std::string to_utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

icu::UnicodeString from_utf8(std::string_view utf8) {
  // ICU takes a 32-bit size, so the text must be under 2 GiB. Malformed sequences become U+FFFD
  // here, and the way back to UTF-8 does not restore them.
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

// The length of the well-formed sequence at `at` (the table of well-formed byte sequences
// of the Unicode standard: no overlong forms, no surrogates, nothing above U+10FFFF), or 0.
std::size_t well_formed_length(const unsigned char* bytes, std::size_t size, std::size_t at) {
  const unsigned char lead = bytes[at];
  const auto continuation = [&](std::size_t i, unsigned char low, unsigned char high) {
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // counts as malformed.
    return at + i < size && bytes[at + i] >= low && bytes[at + i] <= high;
  };
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After E0 a second byte below A0 would encode something under U+0800, an overlong form; after
    // ED one above 9F would give a surrogate, as ED A0 80 would be U+D800.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // The limits are the ends of the four-byte range: F0 90 80 80 is U+10000 and F4 8F BF BF is
    // U+10FFFF.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF)
               ? 4
               : 0;
  }
  // ASCII bytes end up here too, so a caller must deal with them before asking.
  return 0;
}

}  // namespace

namespace detail {

bool is_white_space_outside_ascii(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_letter_outside_ascii(char32_t c) {
  // The Alphabetic property is wider than the letter categories: it takes in the Roman numeral
  // U+2160, for example, which is a letter number.
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_alphanumeric_outside_ascii(char32_t c) {
  return is_letter_outside_ascii(c) || has_category(c, U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK);
}

bool is_upper_outside_ascii(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lower_outside_ascii(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

}  // namespace detail

bool is_mark(char32_t c) { return c >= 0x80 && has_category(c, U_GC_M_MASK); }

bool is_numeric_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return has_category(c, U_GC_ND_MASK);
}

bool is_word_char(char32_t c) {
  if (c < 0x80) return is_alphanumeric(c) || c == '_';
  // Unlike is_alphanumeric_outside_ascii, the mask leaves out the category of other numbers, so
  // the superscript two U+00B2 is alphanumeric but not a word character.
  return is_letter(c) || has_category(c, U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK);
}

char32_t simple_lower(char32_t c) {
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

char32_t simple_upper(char32_t c) {
  // The simple mapping gives one character for one, so U+00DF stays itself here, while
  // to_upper_full turns it into SS.
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
}

std::string to_lower_full(std::string_view utf8) {
  icu::UnicodeString s = from_utf8(utf8);
  s.toLower(icu::Locale::getRoot());
  return to_utf8(s);
}

std::string to_upper_full(std::string_view utf8) {
  icu::UnicodeString s = from_utf8(utf8);
  s.toUpper(icu::Locale::getRoot());
  return to_utf8(s);
}

std::string nfd(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return std::string(utf8);
  icu::UnicodeString out = normalizer->normalize(from_utf8(utf8), status);
  if (U_FAILURE(status)) return std::string(utf8);
  return to_utf8(out);
}

std::u32string nfd_char(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposition;
  // The status is tested first because the normalizer may be used only if getting it succeeded. A
  // character without a decomposition is returned alone; U+00E9 gives U+0065 then U+0301.
  if (U_FAILURE(status) || !normalizer->getDecomposition(static_cast<UChar32>(c), decomposition)) {
    return std::u32string(1, c);
  }
  std::u32string out;
  // The index counts UTF-16 units, so moveIndex32 is needed to step over a surrogate pair as one
  // character.
  for (int32_t i = 0; i < decomposition.length(); i = decomposition.moveIndex32(i, 1)) {
    out.push_back(static_cast<char32_t>(decomposition.char32At(i)));
  }
  return out;
}

DecodedChar detail::decode_sequence_at(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return {replacement_char, 0};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  auto i = static_cast<std::int32_t>(offset);
  UChar32 c = 0;
  U8_NEXT(bytes, i, length, c);
  // The length is 1 however far U8_NEXT moved, so each byte of a broken sequence is replaced
  // separately: E2 82 before an A gives two U+FFFD, then the A.
  if (c < 0) return {replacement_char, 1};
  return {static_cast<char32_t>(c), static_cast<std::size_t>(i) - offset};
}

std::u32string decode_chars(std::string_view utf8) {
  std::u32string chars;
  // A character takes at least one byte, so the size in bytes is enough room.
  chars.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const DecodedChar decoded = decode_at(utf8, at);
    chars.push_back(decoded.code_point);
    at += decoded.length;
  }
  return chars;
}

std::size_t next_boundary(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return utf8.size();
  return offset + decode_at(utf8, offset).length;
}

std::size_t previous_boundary(std::string_view utf8, std::size_t offset) {
  if (offset == 0) return 0;
  if (offset > utf8.size()) return utf8.size();
  // Step back over continuation bytes, at most three, to a lead byte.
  std::size_t start = offset - 1;
  for (int steps = 0; steps < 3 && start > 0; ++steps) {
    if ((static_cast<unsigned char>(utf8[start]) & 0xC0) != 0x80) break;
    --start;
  }
  // The step back holds only if decoding forward from `start` ends exactly at `offset`. With 61 80
  // and offset 2, `start` falls to 0 but the character there ends at 1, so the stray byte stands
  // alone and the answer is 1.
  return start + decode_at(utf8, start).length == offset ? start : offset - 1;
}

bool is_boundary(std::string_view utf8, std::size_t offset) {
  if (offset == 0 || offset >= utf8.size()) return offset <= utf8.size();
  // Only this byte is looked at, so the answer agrees with the steps of decode_at on well-formed
  // text only.
  return (static_cast<unsigned char>(utf8[offset]) & 0xC0) != 0x80;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF have no valid encoding, so they are replaced before the
  // length is chosen.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement_char;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    // Each continuation byte carries six bits: U+00E9 splits into 3 and 29 in hexadecimal, giving
    // C3 A9.
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t count_chars(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) {
    i += static_cast<unsigned char>(utf8[i]) < 0x80 ? 1 : decode_at(utf8, i).length;
  }
  return count;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const DecodedChar d = decode_at(text, start);
    if (!is_white_space(d.code_point)) break;
    start += d.length;
  }
  std::size_t end = text.size();
  while (end > start) {
    const auto last = static_cast<unsigned char>(text[end - 1]);
    // A byte below 0x80 is a whole character in UTF-8, so no step back is needed.
    if (last < 0x80) {
      if (!is_white_space(last)) break;
      --end;
      continue;
    }
    const std::size_t before = previous_boundary(text, end);
    if (!is_white_space(decode_at(text, before).code_point)) break;
    end = before;
  }
  // The result is a view into `text` and lives no longer than its bytes; it is empty when all is
  // white space.
  return text.substr(start, end - start);
}

std::string collapse_white_space(std::string_view text) {
  std::string collapsed;
  collapse_white_space_into(text, collapsed);
  return collapsed;
}

void collapse_white_space_into(std::string_view text, std::string& collapsed) {
  // The output is cleared before `text` is read, so `text` must not be a view of `collapsed`.
  collapsed.clear();
  bool pending_space = false;
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar c = decode_at(text, offset);
    if (is_white_space(c.code_point)) {
      // The space is only noted here and written before the next word, which drops leading and
      // trailing white space and makes one space of each run between words.
      pending_space = !collapsed.empty();
    } else {
      if (pending_space) collapsed += ' ';
      pending_space = false;
      collapsed.append(text.substr(offset, c.length));
    }
    offset += c.length;
  }
}

// Every text searched by a pattern is checked first, so the common ASCII runs go eight
// bytes at a time.
bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    // Eight bytes are loaded at once, so they must all lie within the text; the last few go one by
    // one.
    if (i + 8 <= size) {
      if ((load_eight(text.data() + i) & high_bits) == 0) {
        i += 8;
        continue;
      }
    }
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = well_formed_length(bytes, size, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedChar d = decode_at(bytes, i);
    // The length tells a malformed byte from a real U+FFFD in the input, which is three bytes long
    // and is copied as it stands.
    if (d.code_point == replacement_char && d.length == 1) {
      append_utf8(out, replacement_char);
    } else {
      out.append(bytes.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

std::string decode_windows_1252(std::string_view bytes) {
  const icu::UnicodeString s(bytes.data(), static_cast<int32_t>(bytes.size()), "windows-1252");
  return to_utf8(s);
}

std::string encode_windows_1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const DecodedChar d = decode_at(utf8, i);
    i += d.length;
    // These characters have the same number in the code page, so U+00E9 becomes the byte E9.
    if (d.code_point < 0x80 || (d.code_point >= 0xA0 && d.code_point <= 0xFF)) {
      out += static_cast<char>(d.code_point);
      continue;
    }
    // The printable characters the code page puts at 0x80 to 0x9F.
    static constexpr char16_t high[32] = {
        u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
        0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178'};
    char byte = '?';
    for (std::size_t k = 0; k < 32; ++k) {
      // The place in the table gives the byte: U+2019 is at 18, hence 0x92. Zeros mark bytes with
      // no printable character, and a character found nowhere stays a question mark.
      if (high[k] != 0 && high[k] == d.code_point) byte = static_cast<char>(0x80 + k);
    }
    out += byte;
  }
  return out;
}

}  // namespace zephane::text
