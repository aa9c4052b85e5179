#pragma once

// The 100-page benchmark PDF: 45 lines of French text with personal data on each page;
// and the engine module the build places beside the benchmark program.

#include <string>

#include "pdf_file.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::bench {

constexpr int page_count = 100;
constexpr int lines_per_page = 45;

inline std::string hundred_page_pdf() {
  pdf::testing::PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font =
      file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string kids;
  for (int p = 0; p < page_count; ++p) {
    std::string content = "BT /F1 10 Tf 14 TL 56 780 Td ";
    for (int line = 0; line < lines_per_page; ++line) {
      content +=
          "(Le " + std::to_string(line + 1) +
          " mars, M. Jean-Pierre Dupont, n\351 \340 "
          "Lyon, demeurant 12 rue des \311coles, IBAN FR76 3000 6000 0112 3456 7890 189.) '\n";
    }
    content += "ET";
    const int contents = file.add_stream("", content);
    const int page =
        file.add("<< /Type /Page /Parent " + std::to_string(pages) +
                 " 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " + std::to_string(font) +
                 " 0 R >> >> /Contents " + std::to_string(contents) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_count) + " >>");
  return file.bytes(catalog);
}

inline Result<pdf::PdfEngine> engine_beside_program() {
  return pdf::PdfEngine::load(pdf::reported_program_path()->parent_path() / "pdf" /
                              pdf::engine_module_file_name);
}

}  // namespace zephane::bench
