/*
 * Opens a link through the given opener once its code points have passed a check. The check
 * decodes the UTF-8 itself, so a broken byte sequence refuses the link just as white space or a
 * control character does. Where links cannot be opened, one shared opener that fails every request
 * takes the place of a real one.
 */
#include "links/web_link.h"

#include <cstdint>
#include <optional>

namespace zephane::app {

namespace {

class NoLinkOpener : public LinkOpener {
 public:
  Result<void> open(const std::string&) override {
    return fail("Ouverture des liens indisponible ici.");
  }
};

// The next code point of `text` from `at`, which it moves past; nothing when the bytes
// there are not valid UTF-8.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  // 0x80 to 0xBF cannot start a sequence, 0xC0 and 0xC1 could only start overlong ones, and a
  // sequence may not run past the end of the text.
  if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || at + length > text.size()) {
    return std::nullopt;
  }
  // The shift leaves the payload bits of the lead: "é" is C3 A9, so C3 & 1F gives 3, and 3 << 6 |
  // 29 gives E9.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length, the smallest code that needs that many bytes: E0 80 80, three bytes for
  // zero, is refused as below 0x800.
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  // Moved only on success; a refused sequence leaves `at` where it was.
  at += length;
  return code;
}

bool is_white_space(char32_t code) {
  return (code >= 9 && code <= 13) || code == 32 || code == 0x85 || code == 0xA0 ||
         code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 ||
         code == 0x202F || code == 0x205F || code == 0x3000;
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

LinkOpener& no_link_opener() {
  static NoLinkOpener opener;
  return opener;
}

bool is_openable_link(std::string_view url) {
  if (!url.starts_with("https://")) return false;
  for (std::size_t at = 0; at < url.size();) {
    const auto code = next_code_point(url, at);
    if (!code || is_white_space(*code) || is_control(*code)) return false;
  }
  return true;
}

Result<std::string> ouvrir_lien(const OuvrirLienArguments& arguments, LinkOpener& links) {
  if (!is_openable_link(arguments.url)) return fail("Lien refusé.");
  if (auto opened = links.open(arguments.url); !opened) return fail(opened.error());
  // The JSON text of an answer that carries no value.
  return "null";
}

}  // namespace zephane::app
