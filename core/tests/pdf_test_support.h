#pragma once

// Pages written by the tests, the engine module built beside the test
// program, temporary folders, fixtures, environment variables set for one
// test, and pages of text drawn by an independent renderer.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf_file.h"
#include "zephane/pdf/engine.h"
#include "zephane/pdf/engine_loader.h"

namespace zephane::pdf::testing {

struct PageSpec {
  std::string content{};
  std::string media_box = "[0 0 612 792]";
  std::string page_entries{};     // more entries of the page dictionary
  std::string fonts{};            // more entries of the font dictionary
  std::string resources{};        // more entries of the resource dictionary
  std::string catalog_entries{};  // more entries of the catalogue
};

// One page whose resources name the standard fonts /F1 Helvetica, /F2
// Times-Roman and /F3 Helvetica-BoldOblique, all in WinAnsiEncoding, and the
// spec's own.
inline std::string one_page_pdf(PdfFile& file, const PageSpec& spec) {
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int page = file.reserve();
  const int contents = file.add_stream("", spec.content);
  std::string fonts;
  const char* names[] = {"Helvetica", "Times-Roman", "Helvetica-BoldOblique"};
  for (int i = 0; i < 3; ++i) {
    const int font = file.add(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                              names[i] + " /Encoding /WinAnsiEncoding >>");
    fonts += " /F" + std::to_string(i + 1) + " " + std::to_string(font) + " 0 R";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R " +
                        spec.catalog_entries + " >>");
  file.set(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  file.set(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox " +
                     spec.media_box + " " + spec.page_entries + " /Resources << /Font <<" +
                     fonts + " " + spec.fonts + " >> " + spec.resources + " >> /Contents " +
                     std::to_string(contents) + " 0 R >>");
  return file.bytes(catalog);
}

inline std::string one_page_pdf(const PageSpec& spec) {
  PdfFile file;
  return one_page_pdf(file, spec);
}

// Where the build puts the engine module for this test program.
inline std::filesystem::path module_folder_beside_program() {
  return reported_program_path()->parent_path() / "pdf";
}

// One engine for the tests that only read documents.
inline PdfEngine& shared_engine() {
  static PdfEngine engine = [] {
    Result<PdfEngine> loaded = PdfEngine::load(module_folder_beside_program() / engine_module_file_name);
    if (!loaded) {
      ADD_FAILURE() << loaded.error();
      std::abort();
    }
    return std::move(*loaded);
  }();
  return engine;
}

// A fresh folder, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zephane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string image_fixture(const std::string& name) {
  const std::string bytes = read_file(std::filesystem::path(ZEPHANE_FIXTURES) / "images" / name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// A new empty folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zephane-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, removes) environment variables for the life of the object.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(
      std::vector<std::pair<std::string, std::optional<std::string>>> values) {
    for (auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      assign(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) assign(it->first, it->second);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void assign(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One line of a text page: its baseline in points from the page's bottom and its text in
// Windows-1252 bytes, drawn in Helvetica 20 from 36 points off the left edge.
struct TextLine {
  double baseline;
  std::string text;
};

inline std::string text_pdf(double width, double height, const std::vector<TextLine>& lines) {
  std::string content;
  for (const TextLine& line : lines)
    content +=
        "BT /F1 20 Tf 36 " + std::to_string(line.baseline) + " Td (" + line.text + ") Tj ET\n";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
          std::to_string(height) + "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// The page rendered to PNG by poppler's pdftoppm at 250 pixels per inch.
inline std::string rendered_png(const std::string& pdf) {
  const TempFolder folder;
  const std::filesystem::path input = folder.path() / "page.pdf";
  std::ofstream(input, std::ios::binary) << pdf;
  const std::string command = "pdftoppm -r 250 -png -singlefile '" + input.string() + "' '" +
                              (folder.path() / "page").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_file(folder.path() / "page.png");
}

}  // namespace zephane::pdf::testing
