#pragma once

// The interface files compiled into the program, each stored compressed with Brotli.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zephane/result.h"

namespace zephane::app {

struct EmbeddedFile {
  std::string_view path;  // "/index.html"
  std::span<const unsigned char> compressed;
};

// The table the build made from the interface folder (defined by the generated source).
std::span<const EmbeddedFile> embedded_interface_files();

// The files found by path; each lookup unpacks the file anew.
class EmbeddedFiles {
 public:
  explicit EmbeddedFiles(std::span<const EmbeddedFile> table);

  // The unpacked bytes of the file at `path` ("/index.html"). Error: no such file, or its
  // stored data does not unpack.
  Result<std::string> lookup(std::string_view path) const;

  // Every path, in byte order.
  std::vector<std::string_view> paths() const;

 private:
  std::map<std::string_view, std::span<const unsigned char>> files_;
};

// The MIME type served for a path, from its extension.
std::string_view mime_type_of(std::string_view path);

}  // namespace zephane::app
