// The XML event tokenizer of Office parts, with the attribute and text readers that
// every part goes through.

#include "fuzz_target.h"
#include "zephane/office/xml_events.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephane::office;
  const XmlTokens tokens = tokenize_xml(zephane::fuzz::bytes_of(data, size));
  for (const XmlEvent& event : tokens.events) {
    if (event.is_tag()) {
      for (const XmlAttributeItem& item : xml_attributes(event)) {
        if (!item.malformed) xml_unescape(item.attribute.raw_value);
      }
      xml_attr(event, "r");
      event.local_name();
      event.prefix();
    } else if (event.kind == XmlEventKind::text) {
      xml_text_unescaped(event);
    }
  }
  return 0;
}
