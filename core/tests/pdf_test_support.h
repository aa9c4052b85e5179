#pragma once

// Pages written by the tests, the engine module built beside the test
// program, and the shared file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf_file.h"
#include "test_files.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::pdf::testing {

struct PageParts {
  std::string content{};
  std::string media_box = "[0 0 612 792]";
  std::string page_entries{};     // more entries of the page dictionary
  std::string fonts{};            // more entries of the font dictionary
  std::string resources{};        // more entries of the resource dictionary
  std::string catalog_entries{};  // more entries of the catalogue
};

// One page whose resources name the standard fonts /F1 Helvetica, /F2
// Times-Roman and /F3 Helvetica-BoldOblique, all in WinAnsiEncoding, and the
// ones the parts add.
inline std::string one_page_pdf(PdfFile& file, const PageParts& parts) {
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int page = file.reserve();
  const int contents = file.add_stream("", parts.content);
  std::string fonts;
  const char* names[] = {"Helvetica", "Times-Roman", "Helvetica-BoldOblique"};
  for (int i = 0; i < 3; ++i) {
    const int font = file.add(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + names[i] +
                              " /Encoding /WinAnsiEncoding >>");
    fonts += " /F" + std::to_string(i + 1) + " " + std::to_string(font) + " 0 R";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R " +
                        parts.catalog_entries + " >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  file.set(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox " +
                     parts.media_box + " " + parts.page_entries + " /Resources << /Font <<" +
                     fonts + " " + parts.fonts + " >> " + parts.resources + " >> /Contents " +
                     std::to_string(contents) + " 0 R >>");
  return file.bytes(catalog);
}

inline std::string one_page_pdf(const PageParts& parts) {
  PdfFile file;
  return one_page_pdf(file, parts);
}

// Where the build puts the engine module for this test program.
inline std::filesystem::path module_folder_beside_program() {
  return reported_program_path()->parent_path() / "pdf";
}

// One engine for the tests that only read documents.
inline PdfEngine& shared_engine() {
  static PdfEngine engine = [] {
    Result<PdfEngine> loaded =
        PdfEngine::load(module_folder_beside_program() / engine_module_file_name);
    if (!loaded) {
      ADD_FAILURE() << loaded.error();
      std::abort();
    }
    return std::move(*loaded);
  }();
  return engine;
}

using test_files::read_file;
using test_files::TempFolder;

}  // namespace zephane::pdf::testing
