#include <algorithm>

#include "export/found_kinds.h"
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

// Where each value of `found` stands: the first block that holds it whole, else nothing
// (it lies across blocks, or in the markup alone).
std::vector<std::string> places_of(const office::OfficeDocument& document,
                                   std::span<const std::string> found) {
  std::vector<std::string> places(found.size());
  std::size_t placed = 0;
  const WholeWordSearch search(found);
  const std::vector<document::TextBlock> blocks = office::document_blocks(document);
  for (std::size_t b = 0; b < blocks.size() && placed < found.size(); ++b) {
    for (const std::size_t i : search.found_in(normalize_for_match(blocks[b].text))) {
      if (!places[i].empty()) continue;
      places[i] = office::block_place(document, b);
      ++placed;
    }
  }
  return places;
}

std::string problem_of(const CheckedValue& value, const std::string& place) {
  std::string problem = "« " + value.written + " » est encore présent dans le document produit";
  if (!place.empty()) problem += " (" + place + ")";
  return problem + ".";
}

}  // namespace

Result<Verification> verify_office_output(std::string_view bytes, document::DocumentKind kind,
                                          std::span<const CheckedValue> values) {
  Result<office::OfficeDocument> document = office::read_office_document(bytes, kind);
  if (!document) return fail(std::move(document).error());
  const SearchedTexts texts = texts_to_search(*document);

  std::vector<std::string> searched;
  std::vector<std::size_t> numbers;
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < values.size(); ++i) {
    searched.push_back(values[i].value);
    (is_number_key(values[i].value) ? numbers : others).push_back(i);
  }
  std::vector<bool> present(values.size(), false);
  mark_found(searched, others, texts.whole, present);
  mark_found(searched, numbers, texts.readable, present);

  std::vector<std::size_t> found;
  std::vector<std::string> found_values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!present[i]) continue;
    found.push_back(i);
    found_values.push_back(values[i].value);
  }
  const std::vector<std::string> places = places_of(*document, found_values);
  Verification verification;
  verification.checked_values = values.size();
  FoundKinds kinds;
  for (std::size_t k = 0; k < found.size(); ++k) {
    verification.problems.push_back(problem_of(values[found[k]], places[k]));
    kinds.add(values[found[k]].category);
  }
  verification.categories = kinds.in_order();
  verification.ok = verification.problems.empty();
  return verification;
}

}  // namespace zephane::exporting
