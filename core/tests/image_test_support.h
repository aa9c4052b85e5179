#pragma once

// Helpers of the picture and OCR tests: fixtures, environment variables
// set for one test, and pages of text drawn by an independent renderer.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf_file.h"
#include "test_files.h"

namespace zephane::pdf::testing {

using test_files::read_file;
using test_files::TempFolder;

inline std::string image_fixture(const std::string& name) {
  const std::string bytes = read_file(std::filesystem::path(ZEPHANE_FIXTURES) / "images" / name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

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
  PdfFile file;
  const int catalog = file.add("<< /Type /Catalog /Pages 2 0 R >>");
  file.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  file.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>");
  file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  file.add_stream("", content);
  return file.bytes(catalog);
}

// The page rendered by poppler's pdftoppm at `dpi` pixels per inch as "png", "jpeg" or
// "tiff".
inline std::string pdftoppm_rendered(const std::string& pdf, int dpi, const std::string& format) {
  const TempFolder folder;
  const std::filesystem::path input = folder.write("page.pdf", pdf);
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -" + format +
                              " -singlefile '" + input.string() + "' '" +
                              (folder.path() / "page").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string extension = format == "jpeg" ? "jpg" : format == "tiff" ? "tif" : format;
  return read_file(folder.path() / ("page." + extension));
}

// The page rendered to PNG at 250 pixels per inch.
inline std::string rendered_png(const std::string& pdf) {
  return pdftoppm_rendered(pdf, 250, "png");
}

}  // namespace zephane::pdf::testing
