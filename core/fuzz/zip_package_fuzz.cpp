// The ZIP reader, and the Office package model read from what it gives, for each kind of
// package: members, parts, paragraphs, text blocks and a workbook's sheets. An input that
// is no archive is packed as the main text part of each kind, so that the mutations reach
// the model rather than stopping at the archive's checksums.

#include "fuzz_target.h"
#include "office/reading/zip_archive.h"
#include "office/writing/package_writer.h"
#include "zephane/office/office_document.h"
#include "zephane/office/sheet_views.h"
#include "zephane/office/text_blocks.h"

namespace {

using namespace zephane;

void read_as(std::string_view package, document::DocumentKind kind) {
  const auto document = office::read_office_document(package, kind);
  if (!document) return;
  office::document_blocks(*document);
  if (kind == document::DocumentKind::excel) office::sheet_views(*document->package());
}

// The part as the body of a package of each kind.
void read_packed(std::string_view part) {
  const std::string text(part);
  const std::vector<office::ZipEntry> word = {{"word/document.xml", text}};
  const std::vector<office::ZipEntry> excel = {
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/sharedStrings.xml", text},
      {"xl/worksheets/sheet1.xml", text}};
  const std::vector<office::ZipEntry> powerpoint = {{"ppt/presentation.xml", "<p/>"},
                                                    {"ppt/slides/slide1.xml", text}};
  if (auto package = office::write_package(word)) read_as(*package, document::DocumentKind::word);
  if (auto package = office::write_package(excel)) {
    read_as(*package, document::DocumentKind::excel);
  }
  if (auto package = office::write_package(powerpoint)) {
    read_as(*package, document::DocumentKind::powerpoint);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytes_of(data, size);
  if (!office::read_zip_archive(bytes)) {
    read_packed(bytes);
    return 0;
  }
  for (const document::DocumentKind kind :
       {document::DocumentKind::word, document::DocumentKind::excel,
        document::DocumentKind::powerpoint}) {
    read_as(bytes, kind);
  }
  return 0;
}
