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

std::vector<std::string> texts_to_search(const office::OfficeDocument& document) {
  std::vector<std::string> texts;
  std::string blocks;
  bool first = true;
  for (const document::TextBlock& block : office::document_blocks(document)) {
    if (!first) blocks += '\n';
    blocks += block.text;
    first = false;
  }
  texts.push_back(normalize_for_match(blocks));
  if (const office::OfficePackage* package = document.package()) {
    for (const office::ZipEntry& entry : package->entries) {
      if (is_markup_member(entry.name)) {
        texts.push_back(normalize_for_match(member_text(entry.data)));
      }
    }
  }
  return texts;
}

}  // namespace

Result<Verification> verify_office_output(std::string_view bytes, document::DocumentKind kind,
                                          std::span<const std::string> values) {
  Result<office::OfficeDocument> document = office::read_office_document(bytes, kind);
  if (!document) return fail(std::move(document).error());
  const std::vector<std::string> texts = texts_to_search(*document);

  const WholeWordSearch search(values);
  std::vector<bool> present(values.size(), false);
  for (const std::string& text : texts) {
    for (const std::size_t i : search.found_in(text)) present[i] = true;
  }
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
