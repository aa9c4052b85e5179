#pragma once

// PDFs of a few text pages for the export tests, optionally with their content streams
// compressed, and zlib compression for streams built by hand.

#include <zlib.h>

#include <string>
#include <vector>

#include "pdf_file.h"

namespace zephane::exporting::testing {

inline std::string zlib_compressed(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

// One page of 612 × 792 points per entry, each line of the entry drawn in Helvetica 12
// (Windows-1252 bytes) from the top; with `compressed` the content streams are Flate.
inline std::string text_pages_pdf(const std::vector<std::vector<std::string>>& pages,
                                  bool compressed = false) {
  pdf::testing::PdfFile file;
  const int catalog = file.reserve();
  const int tree = file.reserve();
  const int font = file.add(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string kids;
  for (const std::vector<std::string>& lines : pages) {
    std::string content;
    int baseline = 740;
    for (const std::string& line : lines) {
      content += "BT /F1 12 Tf 50 " + std::to_string(baseline) + " Td (" + line + ") Tj ET\n";
      baseline -= 20;
    }
    const int contents = compressed
                             ? file.add_stream("/Filter /FlateDecode", zlib_compressed(content))
                             : file.add_stream("", content);
    const int page = file.add("<< /Type /Page /Parent " + std::to_string(tree) +
                              " 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                              std::to_string(font) + " 0 R >> >> /Contents " +
                              std::to_string(contents) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  file.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                     std::to_string(pages.size()) + " >>");
  return file.bytes(catalog);
}

}  // namespace zephane::exporting::testing
