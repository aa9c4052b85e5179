#include "command/opened_document.h"

#include <utility>

#include "state/open_documents.h"
#include "zephane/document/analysis_json.h"
#include "zephane/text/json_literals.h"
#include "zephane/text/unicode.h"

namespace zephane::app {

namespace {

// Room for {"id":4294967295,"already":false, the longest the first members can be.
constexpr std::size_t first_members_room = 40;

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  return text::decode_utf8_lossy(path.native());
}

OpenedAnswer::OpenedAnswer(const std::filesystem::path& file_path,
                           const std::filesystem::path& call_path,
                           const document::OpenedInput& input, bool example,
                           const document::Analysis& analysis)
    : text_(first_members_room, ' ') {
  text_ += ",\"name\":";
  text::append_json_string(text_, path_text(file_path.filename()));
  text_ += ",\"path\":";
  text::append_json_string(text_, path_text(call_path));
  text_ += ",\"size\":" + std::to_string(input.bytes.size());
  text_ += ",\"out_ext\":";
  text::append_json_string(text_, input.out_ext);
  text_ += ",\"converted\":";
  text_ += flag(input.converted);
  text_ += ",\"example\":";
  text_ += flag(example);
  text_ += ",\"analysis\":";
  document::write_analysis(analysis, text_);
  text_ += '}';
}

std::string OpenedAnswer::finish(std::uint32_t id, bool already) && {
  const std::string first = "{\"id\":" + std::to_string(id) + ",\"already\":" + flag(already);
  // Shorter than the room: the text moves within its own buffer.
  text_.replace(0, first_members_room, first);
  return std::move(text_);
}

std::string reopened_answer(const LoadedDocument& document,
                            const std::filesystem::path& call_path) {
  return OpenedAnswer(document.path, call_path, document.input, document.example,
                      document_analysis(document))
      .finish(document.id, true);
}

}  // namespace zephane::app
