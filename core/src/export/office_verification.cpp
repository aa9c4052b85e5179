#include <algorithm>

#include "export/identifier_attributes.h"
#include "export/match_text.h"
#include "zephane/export/verification.h"
#include "zephane/office/office_document.h"
#include "zephane/office/text_blocks.h"
#include "zephane/office/xml_events.h"
#include "zephane/text/unicode.h"

namespace zephane::exporting {

namespace {

bool is_markup_member(std::string_view name) {
  return name.ends_with(".xml") || name.ends_with(".rels");
}

// A member as text, its references decoded when they all can be; the markup stays, so
// values inside attributes are found too.
std::string member_text(std::string_view data) {
  std::string decoded = text::decode_utf8_lossy(data);
  if (std::optional<std::string> unescaped = office::xml_unescape(decoded)) {
    return std::move(*unescaped);
  }
  return decoded;
}

// What the verification searches: the text of the blocks, then each markup member
// whole, or, for the number keys, without the values of its identifier attributes.
struct SearchedTexts {
  std::vector<std::string> whole;
  std::vector<std::string> readable;
};

SearchedTexts texts_to_search(const office::OfficeDocument& document) {
  SearchedTexts texts;
  std::string blocks;
  bool first = true;
  for (const document::TextBlock& block : office::document_blocks(document)) {
    if (!first) blocks += '\n';
    blocks += block.text;
    first = false;
  }
  texts.whole.push_back(normalize_for_match(blocks));
  texts.readable.push_back(texts.whole.back());
  if (const office::OfficePackage* package = document.package()) {
    for (const office::ZipEntry& entry : package->entries) {
      if (is_markup_member(entry.name)) {
        texts.whole.push_back(normalize_for_match(member_text(entry.data)));
        texts.readable.push_back(
            normalize_for_match(member_text(without_identifier_values(entry.data))));
      }
    }
  }
  return texts;
}

// A value made of digits alone, such as a telephone number, a date or a section number
// once their separators are dropped.
bool is_number_key(std::string_view value) {
  return !value.empty() && std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; });
}

// Marks in `present` the values among `indexes` that one of `texts` holds.
void mark_found(std::span<const std::string> values, const std::vector<std::size_t>& indexes,
                const std::vector<std::string>& texts, std::vector<bool>& present) {
  std::vector<std::string> searched;
  for (const std::size_t i : indexes) searched.push_back(values[i]);
  const WholeWordSearch search(searched);
  for (const std::string& text : texts) {
    for (const std::size_t found : search.found_in(text)) present[indexes[found]] = true;
  }
}

}  // namespace

Result<Verification> verify_office_output(std::string_view bytes, document::DocumentKind kind,
                                          std::span<const std::string> values) {
  Result<office::OfficeDocument> document = office::read_office_document(bytes, kind);
  if (!document) return fail(std::move(document).error());
  const SearchedTexts texts = texts_to_search(*document);

  std::vector<std::size_t> numbers;
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < values.size(); ++i) {
    (is_number_key(values[i]) ? numbers : others).push_back(i);
  }
  std::vector<bool> present(values.size(), false);
  mark_found(values, others, texts.whole, present);
  mark_found(values, numbers, texts.readable, present);
  Verification verification;
  verification.checked_values = values.size();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (present[i]) {
      verification.problems.push_back("« " + values[i] +
                                      " » est encore présent dans le document produit.");
    }
  }
  verification.ok = verification.problems.empty();
  return verification;
}

}  // namespace zephane::exporting
