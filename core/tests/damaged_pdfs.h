#pragma once

// PDFs damaged as a failing disk, an interrupted copy or a careless tool leave them: one byte
// changed inside a font program, a Unicode map or a page's content stream, a page left out
// of the page tree, an empty cross-reference section appended that names itself as the one
// before it.
// Each keeps every other byte where it was.

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

namespace zephane::pdf::testing {

// `pdf` with the byte at `fraction` of the data of the stream of object `number` turned into
// its complement.
inline std::string with_stream_damaged(std::string pdf, const std::string& number,
                                       double fraction) {
  const std::regex object("(^|[^0-9])" + number + " 0 obj\\s*<<");
  std::smatch found;
  if (!std::regex_search(pdf, found, object)) {
    ADD_FAILURE() << "no object " << number;
    return pdf;
  }
  std::size_t start = pdf.find("stream", static_cast<std::size_t>(found.position())) + 6;
  if (pdf[start] == '\r') ++start;
  if (pdf[start] == '\n') ++start;
  const std::size_t size = pdf.find("endstream", start) - start;
  const std::size_t at = start + static_cast<std::size_t>(fraction * static_cast<double>(size));
  pdf[at] = static_cast<char>(~pdf[at]);
  return pdf;
}

// The first group of `pattern`'s first match in `pdf`: the number of the object it names.
inline std::string object_named(const std::string& pdf, const std::regex& pattern,
                                std::string_view what) {
  std::smatch found;
  if (!std::regex_search(pdf, found, pattern)) {
    ADD_FAILURE() << "no " << what;
    return "0";
  }
  return found[1];
}

// `pdf` with the byte at `fraction` of the data of its first embedded font program (the stream
// with a /Length1, as TrueType programs have) turned into its complement.
inline std::string with_font_program_damaged(const std::string& pdf, double fraction) {
  static const std::regex program("(\\d+) 0 obj\\s*<<[^>]*/Length1");
  return with_stream_damaged(pdf, object_named(pdf, program, "font program"), fraction);
}

// `pdf` with the middle byte of its first font's /ToUnicode map turned into its complement.
inline std::string with_unicode_map_damaged(const std::string& pdf) {
  static const std::regex map("/ToUnicode\\s+(\\d+) 0 R");
  return with_stream_damaged(pdf, object_named(pdf, map, "/ToUnicode map"), 0.5);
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
inline std::string with_page_content_damaged(const std::string& pdf, std::size_t index) {
  return with_stream_damaged(pdf, content_of_page(pdf, index), 0.5);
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
