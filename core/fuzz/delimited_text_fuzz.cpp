// Text files: the decoding of their bytes (UTF-8, else Windows-1252) into lines, and the
// cutting of delimited lines into fields, as the analysis and the sheet view cut them.

#include "fuzz_target.h"
#include "office/reading/csv.h"
#include "zephane/office/office_document.h"
#include "zephane/office/sheet_views.h"
#include "zephane/office/text_blocks.h"
#include "zephane/text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zephane;
  const auto document =
      office::read_office_document(fuzz::bytes_of(data, size), document::DocumentKind::delimited);
  if (!document) return 0;
  const std::vector<document::TextBlock> blocks = office::document_blocks(*document);
  const char delimiter = office::detect_csv_delimiter(blocks);
  for (const document::TextBlock& block : blocks) {
    const std::u32string chars = text::decode_chars(block.text);
    for (const office::CharRange& field :
         office::split_csv_fields(chars, static_cast<unsigned char>(delimiter))) {
      office::collect_chars(chars, field);
    }
  }
  office::csv_sheet_view(blocks, delimiter);
  return 0;
}
