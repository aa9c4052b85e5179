/*
 * Turns a value to hide into the range of page characters that a redaction names. One helper reads
 * a page's characters through the shared engine; the two finders join them into one text, search
 * it, and map byte positions back to character indices through the offsets. The ranges are
 * half-open and count within the list given, so that list must come from the page being redacted.
 */
#pragma once

// The characters of a test PDF's page and the redaction of a value found in them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pdf_test_support.h"
#include "zephane/document/redaction.h"
#include "zephane/pdf/text_layer.h"

namespace zephane::pdf::testing {

inline std::vector<PageChar> chars_of(const std::string& pdf, std::size_t page = 0) {
  Result<PdfDocument> document = open_pdf_bytes(shared_engine(), pdf);
  EXPECT_TRUE(document) << document.error();
  if (!document) return {};
  Result<std::vector<PageChar>> chars = page_chars(*document, page);
  EXPECT_TRUE(chars) << chars.error();
  return chars ? *chars : std::vector<PageChar>{};
}

// The redaction of the first occurrence of `value` in the page's text.
inline document::Redaction redaction_of(const std::vector<PageChar>& chars,
                                        const std::string& value,
                                        std::optional<std::string> label = std::nullopt,
                                        std::uint16_t page = 0) {
  const PageText text = page_text_with_offsets(chars);
  const std::size_t at = text.text.find(value);
  EXPECT_NE(at, std::string::npos) << value << " not in " << text.text;
  document::Redaction redaction;
  redaction.page = page;
  // Offsets hold one more entry than there are characters, the last being the end of the text. In
  // "é Lyon", with é on two bytes, "Lyon" starts at byte 3 and ends at 7, which gives char_start 2
  // and char_end 6.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (text.offsets[i] == at) redaction.char_start = i;
    if (text.offsets[i + 1] == at + value.size()) redaction.char_end = i + 1;
  }
  redaction.label = std::move(label);
  return redaction;
}

// The redactions of every occurrence of `value` in the page's text.
inline std::vector<document::Redaction> every_redaction_of(const std::vector<PageChar>& chars,
                                                           const std::string& value) {
  const PageText text = page_text_with_offsets(chars);
  std::vector<document::Redaction> redactions;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Each start is tried, even inside an earlier match: "aa" in "aaa" gives the ranges 0 to 2 and
    // 1 to 3.
    if (text.text.compare(text.offsets[i], value.size(), value) != 0) continue;
    document::Redaction redaction;
    redaction.char_start = i;
    redaction.char_end = i;
    while (text.offsets[redaction.char_end] < text.offsets[i] + value.size()) ++redaction.char_end;
    redactions.push_back(redaction);
  }
  return redactions;
}

}  // namespace zephane::pdf::testing
