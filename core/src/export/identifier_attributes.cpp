#include "export/identifier_attributes.h"

#include <algorithm>
#include <array>

#include "zephane/office/xml_events.h"

namespace zephane::exporting {

namespace {

// Attributes that are identifiers wherever they stand.
constexpr std::array<std::string_view, 10> identifier_names = {
    "styleId", "id", "Id", "numId", "abstractNumId", "ilvl", "nsid", "tmpl", "paraId", "textId"};

// Elements whose "val" names a style, a list or a level.
constexpr std::array<std::string_view, 12> reference_elements = {
    "pStyle", "rStyle", "tblStyle", "basedOn",       "next", "link",
    "numId",  "ilvl",   "nsid",     "abstractNumId", "tmpl", "numStyleLink"};

bool is_identifier(std::string_view element, std::string_view attribute) {
  const auto one_of = [](const auto& names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
  };
  if (attribute.starts_with("rsid")) return true;
  if (one_of(identifier_names, attribute)) return true;
  return attribute == "val" && one_of(reference_elements, element);
}

}  // namespace

std::string without_identifier_values(std::string_view xml) {
  const office::XmlTokens tokens = office::tokenize_xml(xml);
  if (tokens.error) return std::string(xml);
  std::string kept;
  kept.reserve(xml.size());
  for (const office::XmlEvent& event : tokens.events) {
    const char* copied = event.bytes.data();
    for (const office::XmlAttributeItem& item : office::xml_attributes(event)) {
      if (item.malformed) continue;
      const office::XmlAttribute& attribute = item.attribute;
      if (!is_identifier(event.local_name(), office::local_name_of(attribute.key))) continue;
      kept.append(copied, attribute.raw_value.data());
      copied = attribute.raw_value.data() + attribute.raw_value.size();
    }
    kept.append(copied, event.bytes.data() + event.bytes.size());
  }
  return kept;
}

}  // namespace zephane::exporting
