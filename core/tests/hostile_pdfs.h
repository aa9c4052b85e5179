#pragma once

// Small PDFs that make a reader work without end or take without limit (decompression
// bombs, forms that draw each other, a broken cross-reference table), and pages that
// hold their text where readers look for it least (a tiling pattern, a hidden layer, an
// inline image of a colour space of its own). Each names a person, an address and a
// telephone number where the analysis finds them.

#include <zlib.h>

#include <cstdint>
#include <string>

#include "pdf_test_support.h"

namespace zephane::pdf::testing {

// The personal data the pages show, as content that draws it from (72, 700) in /F1.
inline const std::string personal_lines =
    "BT /F1 12 Tf 14 TL 72 700 Td (Monsieur Jean Dupont) Tj T* (12 rue des Lilas 69003 Lyon) Tj "
    "T* (T\351l. : 04 78 62 15 90) Tj ET";

// `size` zero bytes, zlib-compressed.
inline std::string compressed_zeros(std::size_t size) {
  std::string out;
  z_stream stream{};
  deflateInit(&stream, 9);
  const std::string chunk(std::size_t{1} << 20, '\0');
  char buffer[1 << 16];
  for (std::size_t left = size;;) {
    const std::size_t take = left < chunk.size() ? left : chunk.size();
    left -= take;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    stream.avail_in = static_cast<uInt>(take);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      status = deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    if (status == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

// A grey inline image of side × side pixels, all black, drawn over the page: readers
// decode inline images as they meet them in the content.
inline std::string inline_image_bomb_pdf(int side) {
  const std::string data = compressed_zeros(static_cast<std::size_t>(side) * side);
  return one_page_pdf({.content = "q 500 0 0 500 50 50 cm BI /W " + std::to_string(side) + " /H " +
                                  std::to_string(side) + " /CS /G /BPC 8 /F /Fl ID\n" + data +
                                  "\nEI Q"});
}

// A one-bit JBIG2 image of side × side pixels, all decoded from a few bytes, drawn
// over the page.
inline std::string jbig2_bomb_pdf(std::uint32_t side) {
  const auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const auto segment = [&](std::uint32_t number, char type, const std::string& data) {
    return u32(number) + type + '\0' + '\1' + u32(static_cast<std::uint32_t>(data.size())) + data;
  };
  const std::string page_information = u32(side) + u32(side) + u32(0) + u32(0) + '\0' + '\0' + '\0';
  // A generic region of the page's size, template 0 with its usual pixels, coded in zeros.
  const std::string region = u32(side) + u32(side) + u32(0) + u32(0) + '\0' + '\0' +
                             std::string("\x03\xff\xfd\xff\x02\xfe\xfe\xfe", 8) +
                             std::string(64, '\0');
  const std::string data =
      segment(0, 48, page_information) + segment(1, 38, region) + segment(2, 49, "");
  PdfFile file;
  const int image = file.add_stream("/Type /XObject /Subtype /Image /Width " +
                                        std::to_string(side) + " /Height " + std::to_string(side) +
                                        " /ColorSpace /DeviceGray /BitsPerComponent 1 "
                                        "/Filter /JBIG2Decode",
                                    data);
  return one_page_pdf(file, {.content = "q 500 0 0 700 50 50 cm /Im Do Q " + personal_lines,
                             .resources = "/XObject << /Im " + std::to_string(image) + " 0 R >>"});
}

// An inline image that says it is 30000 × 30000 RGB pixels and holds a few bytes.
inline std::string huge_inline_image_pdf() {
  return one_page_pdf({.content = "q 500 0 0 500 50 50 cm BI /W 30000 /H 30000 /CS /RGB /BPC 8 "
                                  "ID\nabcdef\nEI Q " +
                                  personal_lines});
}

// Ten levels of forms that each draw the next ten times, added to `file`: 10^10 drawings
// from a few kilobytes. Answers the number of the top form.
inline int add_forms_drawing_each_other(PdfFile& file) {
  int next = file.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
                             "0 0 1 1 re f BT /F1 1 Tf (x) Tj ET");
  for (int level = 0; level < 10; ++level) {
    std::string content;
    for (int i = 0; i < 10; ++i) content += "/X Do ";
    next = file.add_stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << "
        "/XObject << /X " +
            std::to_string(next) +
            " 0 R >> /Font << /F1 << "
            "/Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
        content);
  }
  return next;
}

// A page that draws such forms.
inline std::string forms_drawing_each_other() {
  PdfFile file;
  const int top = add_forms_drawing_each_other(file);
  return one_page_pdf(
      file, {.content = "/X Do", .resources = "/XObject << /X " + std::to_string(top) + " 0 R >>"});
}

// A page that draws a form drawing itself, and whose contents repeat one stream a
// thousand times.
inline std::string content_cycle_pdf() {
  PdfFile file;
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const int form = file.reserve();
  file.set(form,
           "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << "
           "/Me " +
               std::to_string(form) + " 0 R >> /Font << /F1 " + std::to_string(font) +
               " 0 R >> >> /Length 6 >>\nstream\n/Me Do\nendstream");
  const int stream = file.add_stream("", "/Me Do " + personal_lines);
  const int catalog = file.reserve();
  const int pages = file.reserve();
  std::string contents;
  for (int i = 0; i < 1000; ++i) contents += std::to_string(stream) + " 0 R ";
  const int page = file.add("<< /Type /Page /Parent " + std::to_string(pages) +
                            " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                            std::to_string(font) + " 0 R >> /XObject << /Me " +
                            std::to_string(form) + " 0 R >> >> /Contents [" + contents + "] >>");
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  return file.bytes(catalog);
}

// A page whose `content` may fill with /P1, a tiling pattern of 300 by 60 whose cell
// draws `cell` in /F1.
inline std::string tiling_pattern_pdf(const std::string& cell, const std::string& content) {
  PdfFile file;
  const int font = file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const int pattern = file.add_stream(
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 300 60] /XStep 300 "
      "/YStep 60 /Resources << /Font << /F1 " +
          std::to_string(font) + " 0 R >> >>",
      cell);
  return one_page_pdf(
      file,
      {.content = content, .resources = "/Pattern << /P1 " + std::to_string(pattern) + " 0 R >>"});
}

// The personal data drawn in the cells of a tiling pattern that fills most of the page.
inline std::string pattern_text_pdf() {
  return tiling_pattern_pdf(
      "BT /F1 12 Tf 14 TL 5 40 Td (Monsieur Jean Dupont) Tj T* (T\351l. : 04 78 62 15 90) Tj ET",
      "/Pattern cs /P1 scn 50 100 500 600 re f");
}

// The personal data in a layer the document hides.
inline std::string hidden_layer_pdf() {
  PdfFile file;
  const std::string layer = std::to_string(file.add("<< /Type /OCG /Name (Brouillon) >>")) + " 0 R";
  return one_page_pdf(file, {.content = "/OC /L1 BDC " + personal_lines + " EMC",
                             .resources = "/Properties << /L1 " + layer + " >>",
                             .catalog_entries = "/OCProperties << /OCGs [" + layer +
                                                "] /D << /OFF [" + layer + "] >> >>"});
}

// An indexed inline image under the personal data.
inline std::string indexed_inline_image_pdf() {
  return one_page_pdf({.content = "q 300 0 0 60 60 660 cm BI /W 2 /H 1 /BPC 8 /CS [/I /RGB 1 "
                                  "<FFFFFF DDDDDD>] ID\n\x01\x01\nEI Q " +
                                  personal_lines});
}

// The personal data, then an inline image whose predictor claims 536870913 colours: a
// reader passes over it, rewriting the page's content fails in the engine.
inline std::string predictor_of_too_many_colours_pdf() {
  return one_page_pdf({.content = personal_lines +
                                  " q 100 0 0 100 50 50 cm BI /W 10 /H 10 /CS /G /BPC 8 /F /Fl "
                                  "/DP << /Predictor 12 /Colors 536870913 /Columns 10 >> ID\n" +
                                  compressed_zeros(110) + "\nEI Q"});
}

// A page whose cross-reference table points every object at the wrong place.
inline std::string broken_xref_pdf() {
  std::string pdf = one_page_pdf({.content = personal_lines});
  const std::size_t table = pdf.find("xref\n");
  for (std::size_t at = pdf.find(" 00000 n", table); at != std::string::npos;
       at = pdf.find(" 00000 n", at + 1)) {
    pdf.replace(at - 10, 10, "0000000003");
  }
  return pdf;
}

}  // namespace zephane::pdf::testing
