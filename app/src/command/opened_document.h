#pragma once

// What both opening commands answer.

#include <cstdint>
#include <filesystem>
#include <string>

#include "state/loaded_document.h"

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
  std::string analysis_json;  // the analysis answer, manual selections after the detections
};

// A path as text, U+FFFD in place of what is not UTF-8.
std::string path_text(const std::filesystem::path& path);

// The answer for `document`, opened by a call that named `call_path`, with the analysis
// answer already written.
OpenedDocument opened_document(const LoadedDocument& document,
                               const std::filesystem::path& call_path, bool already,
                               std::string analysis_json);

// The compact JSON object, members in the order above.
std::string opened_document_json(const OpenedDocument& opened);

}  // namespace zephane::app
