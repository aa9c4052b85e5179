#pragma once

// What both opening commands answer: the compact JSON object of the opened document's id,
// `already` (the file was open: nothing was read or analysed), name (the path's last
// component; "" when it has none), path (that of the call), size (the bytes worked on: the
// PDF made from a picture, the converted .xlsx), out_ext, converted, example, and its
// analysis, manual selections after the detections.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "state/loaded_document.h"
#include "zephane/document/analysis.h"
#include "zephane/document/opened_input.h"

namespace zephane::app {

// A path as text, U+FFFD in place of what is not UTF-8.
std::string path_text(const std::filesystem::path& path);

// The answer written before the document has its id, so that the analysis, its largest
// part by far, is written once, while no lock is held, and never copied: the id and
// `already` are put in front of it in place.
class OpenedAnswer {
 public:
  // For the file at `file_path`, opened by a call that named `call_path`.
  OpenedAnswer(const std::filesystem::path& file_path, const std::filesystem::path& call_path,
               const document::OpenedInput& input, bool example,
               const document::Analysis& analysis);

  std::size_t size() const { return text_.size(); }

  std::string finish(std::uint32_t id, bool already) &&;

 private:
  std::string text_;
};

// The answer for `document`, open already, to a call that named `call_path`.
std::string reopened_answer(const LoadedDocument& document, const std::filesystem::path& call_path);

}  // namespace zephane::app
