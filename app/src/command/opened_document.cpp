#include "command/opened_document.h"

#include <utility>

#include "zephane/text/json_literals.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

std::string path_text(const std::filesystem::path& path) {
  return text::decode_utf8_lossy(path.native());
}

OpenedDocument opened_document(const LoadedDocument& document,
                               const std::filesystem::path& call_path, bool already,
                               std::string analysis_json) {
  return OpenedDocument{
      .id = document.id,
      .already = already,
      .name = path_text(document.path.filename()),
      .path = path_text(call_path),
      .size = document.input.bytes.size(),
      .out_ext = document.input.out_ext,
      .converted = document.input.converted,
      .example = document.example,
      .analysis_json = std::move(analysis_json),
  };
}

std::string opened_document_json(const OpenedDocument& opened) {
  const auto flag = [](bool value) { return value ? "true" : "false"; };
  std::string out;
  out.reserve(opened.analysis_json.size() + 256);
  out += "{\"id\":" + std::to_string(opened.id);
  out += ",\"already\":";
  out += flag(opened.already);
  out += ",\"name\":";
  text::append_json_string(out, opened.name);
  out += ",\"path\":";
  text::append_json_string(out, opened.path);
  out += ",\"size\":" + std::to_string(opened.size);
  out += ",\"out_ext\":";
  text::append_json_string(out, opened.out_ext);
  out += ",\"converted\":";
  out += flag(opened.converted);
  out += ",\"example\":";
  out += flag(opened.example);
  out += ",\"analysis\":";
  out += opened.analysis_json;
  out += '}';
  return out;
}

}  // namespace zephane::app
