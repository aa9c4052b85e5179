#pragma once

// Small PDFs written object by object, for tests and benchmarks.

#include <cstdio>
#include <string>
#include <vector>

namespace zephane::pdf::testing {

// A PDF assembled object by object, with a correct cross-reference table.
class PdfFile {
 public:
  // Adds an object and answers its number.
  int add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  int add_stream(const std::string& dictionary, const std::string& data) {
    return add("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
               data + "\nendstream");
  }
  // Reserves a number for an object written later with set().
  int reserve() { return add(""); }
  void set(int number, const std::string& body) { objects_.at(number - 1) = body; }

  // `trailer_entries` go into the trailer after /Size and /Root.
  std::string bytes(int root, const std::string& trailer_entries = "") const {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root " +
           std::to_string(root) + " 0 R " + trailer_entries + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

 private:
  std::vector<std::string> objects_;
};

// A PDF of one page per content stream, each page `media_box` large with Helvetica
// (WinAnsiEncoding) as /F1. `stream_entries` go into every content stream's dictionary
// (a /Filter for contents given encoded).
inline std::string helvetica_pages_pdf(const std::vector<std::string>& contents,
                                       const std::string& media_box = "[0 0 612 792]",
                                       const std::string& stream_entries = "") {
  PdfFile file;
  const int catalog = file.reserve();
  const int pages = file.reserve();
  const int font =
      file.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string kids;
  for (const std::string& content : contents) {
    const int stream = file.add_stream(stream_entries, content);
    const int page =
        file.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox " + media_box +
                 " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> /Contents " +
                 std::to_string(stream) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  file.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  file.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) +
                      " >>");
  return file.bytes(catalog);
}

}  // namespace zephane::pdf::testing
