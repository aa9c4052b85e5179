#pragma once

// Independent readers of the PDFs the program produces: pdftotext and pdfimages
// (poppler), qpdf and tesseract, run on a temporary copy of the bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "pdf_test_support.h"
#include "zephane/pdf/engine.h"

namespace zephane::pdf::testing {

using test_files::command_output;

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.native() + "'"; }

// The text pdftotext reads.
inline std::string pdftotext_of(const std::string& pdf) {
  TempFolder dir;
  const std::filesystem::path file = dir.write("out.pdf", pdf);
  return command_output("pdftotext -q " + quoted(file) + " - 2>/dev/null");
}

// One word as pdftotext -bbox reads it: its text and box on the displayed page, origin
// at the top left.
struct PopplerWord {
  std::string text;
  float x_min = 0;
  float y_min = 0;
  float x_max = 0;
  float y_max = 0;
};

// The words of the first page, in pdftotext's order.
inline std::vector<PopplerWord> poppler_words_of(const std::string& pdf) {
  TempFolder dir;
  const std::filesystem::path file = dir.write("out.pdf", pdf);
  const std::string out =
      command_output("pdftotext -q -cropbox -bbox -f 1 -l 1 " + quoted(file) + " - 2>/dev/null");
  const std::regex word(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
  std::vector<PopplerWord> words;
  for (auto m = std::sregex_iterator(out.begin(), out.end(), word); m != std::sregex_iterator();
       ++m) {
    words.push_back(
        {(*m)[5], std::stof((*m)[1]), std::stof((*m)[2]), std::stof((*m)[3]), std::stof((*m)[4])});
  }
  return words;
}

// The text MuPDF's own tool reads, optional content as a viewer shows it.
inline std::string mutool_text_of(const std::string& pdf) {
  TempFolder dir;
  const std::filesystem::path file = dir.write("out.pdf", pdf);
  return command_output("mutool draw -q -F txt -o - " + quoted(file) + " 2>/dev/null");
}

// The file as qpdf writes it with every stream decoded and no object streams.
inline std::string qdf_of(const std::string& pdf) {
  TempFolder dir;
  const std::filesystem::path file = dir.write("out.pdf", pdf);
  const std::filesystem::path qdf = dir.path() / "out.qdf";
  command_output("qpdf --qdf --object-streams=disable " + quoted(file) + " " + quoted(qdf) +
                 " 2>/dev/null");
  return read_file(qdf);
}

inline std::string without_white_space(std::string text) {
  text.erase(
      std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
      text.end());
  return text;
}

// Fails for each value that pdftotext still reads (spaces aside) or that the decoded
// file still holds.
inline void expect_nothing_left(const std::string& pdf, const std::vector<std::string>& values) {
  const std::string text = without_white_space(pdftotext_of(pdf));
  const std::string raw = qdf_of(pdf);
  ASSERT_FALSE(raw.empty()) << "qpdf could not read the produced file";
  for (const std::string& value : values) {
    EXPECT_EQ(text.find(without_white_space(value)), std::string::npos) << value << " in the text";
    EXPECT_EQ(raw.find(value), std::string::npos) << value << " in the file";
  }
}

// An image as pdfimages writes it (PPM or PGM), 8 bits per sample.
struct StoredImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<unsigned char> samples;
  const unsigned char* pixel(int x, int y) const {
    return samples.data() + (static_cast<std::size_t>(y) * width + x) * channels;
  }
};

inline StoredImage read_pnm(const std::string& bytes) {
  StoredImage image;
  char magic[3] = {};
  int max = 0, consumed = 0;
  if (std::sscanf(bytes.c_str(), "%2s %d %d %d%n", magic, &image.width, &image.height, &max,
                  &consumed) != 4) {
    return image;
  }
  image.channels = std::string(magic) == "P6" ? 3 : 1;
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  image.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return image;
}

// The images the file stores, in pdfimages' order (masks included).
inline std::vector<StoredImage> stored_images(const std::string& pdf) {
  TempFolder dir;
  const std::filesystem::path file = dir.write("out.pdf", pdf);
  command_output("pdfimages -q " + quoted(file) + " " + quoted(dir.path() / "image"));
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("image")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<StoredImage> images;
  for (const auto& path : files) images.push_back(read_pnm(read_file(path)));
  return images;
}

// The first page as pdftoppm renders it, at `dpi` (72: one pixel a point).
inline StoredImage rendered_page(const std::string& pdf, int dpi = 72) {
  TempFolder dir;
  const std::filesystem::path file = dir.write("out.pdf", pdf);
  command_output("pdftoppm -q -singlefile -r " + std::to_string(dpi) + " " + quoted(file) + " " +
                 quoted(dir.path() / "page"));
  return read_pnm(read_file(dir.path() / "page.ppm"));
}

// What tesseract reads in French in an RGBA picture.
inline std::string ocr_of(const image::RgbaImage& picture) {
  TempFolder dir;
  std::string ppm =
      "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
    ppm.append(reinterpret_cast<const char*>(&picture.pixels[i]), 3);
  }
  const std::filesystem::path file = dir.write("page.ppm", ppm);
  return command_output("OMP_THREAD_LIMIT=1 tesseract " + quoted(file) + " - -l fra 2>/dev/null");
}

inline std::string ocr_of(const StoredImage& image) {
  image::RgbaImage picture{
      static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.pixel(x, y);
      const unsigned char grey = p[0];
      picture.pixels.insert(picture.pixels.end(), {p[0], image.channels == 3 ? p[1] : grey,
                                                   image.channels == 3 ? p[2] : grey, 255});
    }
  }
  return ocr_of(picture);
}

}  // namespace zephane::pdf::testing
