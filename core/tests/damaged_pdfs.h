#pragma once

// PDFs damaged as a failing disk, an interrupted copy or a careless tool leave them: one byte
// changed inside a font program or a page's content stream, a page left out of the page
// tree, an empty cross-reference section appended that names itself as the one before it.
// Each keeps every other byte where it was.

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>

namespace zephane::pdf::testing {

// The data of the stream of object `number`: its first byte and its end.
struct StreamData {
  std::size_t start = 0;
  std::size_t end = 0;
};

inline StreamData stream_of_object(const std::string& pdf, const std::string& number) {
  const std::regex object("(^|[^0-9])" + number + " 0 obj\\s*<<");
  std::smatch found;
  if (!std::regex_search(pdf, found, object)) {
    ADD_FAILURE() << "no object " << number;
    return {};
  }
  const std::size_t keyword = pdf.find("stream", static_cast<std::size_t>(found.position()));
  std::size_t start = keyword + 6;
  if (pdf[start] == '\r') ++start;
  if (pdf[start] == '\n') ++start;
  return {start, pdf.find("endstream", start)};
}

// `pdf` with the byte at `fraction` of the data of its first embedded font program (the stream
// with a /Length1, as TrueType programs have) turned into its complement.
inline std::string with_font_program_damaged(std::string pdf, double fraction) {
  static const std::regex program("(\\d+) 0 obj\\s*<<[^>]*/Length1");
  std::smatch found;
  if (!std::regex_search(pdf, found, program)) {
    ADD_FAILURE() << "no font program";
    return pdf;
  }
  const StreamData data = stream_of_object(pdf, found[1]);
  const auto at =
      data.start + static_cast<std::size_t>(fraction * static_cast<double>(data.end - data.start));
  pdf[at] = static_cast<char>(~pdf[at]);
  return pdf;
}

// The number of the content stream of page `index` (from 0, the page dictionaries taken in
// the file's order, each a /Type /Page naming one stream as its /Contents).
inline std::string content_of_page(const std::string& pdf, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t at = pdf.find("/Type"); at != std::string::npos;
       at = pdf.find("/Type", at + 1)) {
    const std::size_t name = pdf.find_first_not_of(" ", at + 5);
    if (pdf.compare(name, 5, "/Page") != 0 || pdf.compare(name, 6, "/Pages") == 0) continue;
    if (seen++ < index) continue;
    const std::size_t contents = pdf.find("/Contents", name);
    if (contents == std::string::npos || contents > pdf.find("endobj", name)) break;
    return std::to_string(std::stoul(pdf.substr(contents + 9)));
  }
  ADD_FAILURE() << "no content stream for page " << index;
  return "0";
}

// `pdf` with the middle byte of the content stream of page `index` (content_of_page) turned
// into its complement: its decompression fails there.
inline std::string with_page_content_damaged(std::string pdf, std::size_t index) {
  const StreamData data = stream_of_object(pdf, content_of_page(pdf, index));
  const std::size_t at = (data.start + data.end) / 2;
  pdf[at] = static_cast<char>(~pdf[at]);
  return pdf;
}

// `pdf` with the middle byte of its first font's /ToUnicode map turned into its complement.
inline std::string with_unicode_map_damaged(std::string pdf) {
  static const std::regex map("/ToUnicode\\s+(\\d+) 0 R");
  std::smatch found;
  if (!std::regex_search(pdf, found, map)) {
    ADD_FAILURE() << "no /ToUnicode map";
    return pdf;
  }
  const StreamData data = stream_of_object(pdf, found[1]);
  const std::size_t at = (data.start + data.end) / 2;
  pdf[at] = static_cast<char>(~pdf[at]);
  return pdf;
}

// `pdf` whose page tree no longer gives its last page, though the page's dictionary stays in
// the file: the last kid of the tree's root is blanked and its count lowered.
inline std::string with_last_page_out_of_tree(std::string pdf) {
  static const std::regex root("/Count (\\d+)\\s*/Kids\\s*\\[([^\\]]*?)(\\s*\\d+ 0 R)\\]");
  std::smatch found;
  if (!std::regex_search(pdf, found, root)) {
    ADD_FAILURE() << "no page tree root";
    return pdf;
  }
  const std::string count = std::to_string(std::stoul(found[1]) - 1);
  std::string fewer = "/Count " + count + std::string(found[1].length() - count.size(), ' ') +
                      "/Kids[" + found[2].str() + "]" + std::string(found[3].length(), ' ');
  fewer.resize(static_cast<std::size_t>(found.length()), ' ');
  pdf.replace(static_cast<std::size_t>(found.position()), fewer.size(), fewer);
  return pdf;
}

// `pdf` with an empty cross-reference section appended whose trailer names no catalogue nor
// encryption and names itself as the section before it.
inline std::string with_empty_self_pointing_section(const std::string& pdf) {
  const std::string self = std::to_string(pdf.size());
  return pdf + "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 /Prev " + self +
         " >>\nstartxref\n" + self + "\n%%EOF\n";
}

}  // namespace zephane::pdf::testing
