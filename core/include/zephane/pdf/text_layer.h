#pragma once

// The PDF text layer: opening a PDF held in memory, the hash that keys the
// OCR cache, the characters of a page, the page text with its byte offsets,
// the rectangles of a run of characters and the word-character test.
// Every function that takes the engine or a document must be called while
// the caller holds the engine (acquire_engine).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/pdf/engine.h"
#include "zephane/pdf/page_char.h"
#include "zephane/result.h"

namespace zephane::pdf {

// Opens the bytes (copied by the engine). Errors: "Ce PDF est protégé par un
// mot de passe." or "PDF illisible : " and the kind of failure.
Result<PdfDocument> open_pdf_bytes(PdfEngine& engine, std::string_view bytes);

// SipHash-1-3 under the key (0, 0) of the byte count (8 bytes, little endian)
// followed by the bytes. Never fails; the same for the same bytes.
std::uint64_t document_hash(std::string_view bytes);

// What of a page could not be read whole while its characters were read.
struct PageDamage {
  // A font whose program cannot be read (damaged, or named but not in the file): its
  // characters are placed by the font's widths and read by its character maps all the
  // same, as other readers read them, but the page may not show them.
  bool unreadable_font = false;
  // Content of the page (a content stream, a form, a font's character map) that does not
  // decode to its end, or an object it names that is not in the file: what the page shows
  // past the damage is not read.
  bool incomplete_content = false;

  friend bool operator==(const PageDamage&, const PageDamage&) = default;
};

// The characters of a page (index from 0) in content order, generated spaces
// and line ends included; a position in the list is the character index used
// everywhere else. Error: the engine's description of the failure.
Result<std::vector<PageChar>> page_chars(const PdfDocument& document, std::size_t page);
// The same into `chars`, whose memory serves again: a loop over the pages keeps one list
// rather than take and give back the memory of one for each page; and what of the page
// could not be read whole. `chars` is left empty on failure.
Result<PageDamage> page_chars(const PdfDocument& document, std::size_t page,
                              std::vector<PageChar>& chars);

// page_text_with_offsets(page_chars(document, page)).text, read without the characters'
// boxes and fonts: cheaper where only the text counts. Error: the engine's description of
// the failure.
Result<std::string> page_text(const PdfDocument& document, std::size_t page);

// page_text, and whether the page's content could be read whole (its fonts are not
// looked at: incomplete_content alone is told).
struct PageTextRead {
  std::string text;
  PageDamage damage;
};
Result<PageTextRead> read_page_text(const PdfDocument& document, std::size_t page);

// read_page_text of each page of `document`, opened from `bytes` (which outlive the call),
// given to `take` in page order on the calling thread until it answers false; where the
// document has pages enough, they are read ahead on worker threads, each with an engine
// alike `engine`, which `take` may use meanwhile.
using PageTextTaker = std::function<bool(std::size_t page, const Result<PageTextRead>& text)>;
void read_page_texts(const PdfEngine& engine, std::string_view bytes, const PdfDocument& document,
                     std::size_t count, const PageTextTaker& take);

// The concatenated texts of the characters, and the byte offset of each
// character followed by the text's length (one entry more than characters).
struct PageText {
  std::string text;
  std::vector<std::size_t> offsets;
};
PageText page_text_with_offsets(const std::vector<PageChar>& chars);

// The character an edit finds the glyph of `c` by.
char32_t glyph_char_of(const PageChar& c);

// One rectangle per run of boxed characters on one line, with the list
// position of the character that opened it; covers the positions in
// [first, min(end, chars.size())).
struct SpanRect {
  document::Box box;
  std::size_t first;
};
std::vector<SpanRect> span_rects(const std::vector<PageChar>& chars, std::size_t first,
                                 std::size_t end);

// Not generated, not empty, and every code point alphanumeric or one of
// "-", "'" and "’".
bool is_word_like(const PageChar& c);

// Not generated and not made only of white space.
bool is_visible(const PageChar& c);

}  // namespace zephane::pdf
