#pragma once

// What both opening commands answer.

#include <cstdint>
#include <filesystem>
#include <string>

#include "documents/loaded_document.h"
#include "zephane/document/analysis.h"

namespace zephane::app {

struct OpenedDocument {
  std::uint32_t id = 0;
  bool already = false;    // the file was open: nothing was read or analysed
  std::string name;        // the path's last component; "" when it has none
  std::string path;        // the path of the call
  std::uint64_t size = 0;  // bytes worked on: the PDF made from a picture, the converted .xlsx
  std::string out_ext;
  bool converted = false;
  bool example = false;
  document::Analysis analysis;  // with the manual selections after the detections
};

// A path as text, U+FFFD in place of what is not UTF-8.
std::string path_text(const std::filesystem::path& path);

// The answer for `document`, opened by a call that named `call_path`.
OpenedDocument opened_document(const LoadedDocument& document,
                               const std::filesystem::path& call_path, bool already);

// The compact JSON object, members in the order above.
std::string opened_document_json(const OpenedDocument& opened);

}  // namespace zephane::app
