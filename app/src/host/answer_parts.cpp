#include "host/answer_parts.h"

#include <algorithm>
#include <utility>

#include "common/json_spans.h"

namespace zephane::app {

namespace {

// Cuts the long lists out of a value as it writes it, each into slices of its elements.
class Cutter {
 public:
  explicit Cutter(std::size_t part_bytes) : part_bytes_(part_bytes) {}

  // Writes `value` into `out` with its long lists empty, their slices kept; false when the
  // value is not JSON.
  bool cut(std::string_view value, std::string& out) {
    if (value.size() <= part_bytes_) {
      out += value;
      return true;
    }
    if (value.front() == '{') return cut_object(value, out);
    if (value.front() == '[') return cut_array(value, out);
    out += value;
    return true;
  }

  std::vector<std::string>& slices() { return slices_; }

 private:
  bool cut_object(std::string_view object, std::string& out) {
    const auto members = json_members(object);
    if (!members) return false;
    out += '{';
    for (std::size_t i = 0; i < members->size(); ++i) {
      const auto& [key, value] = (*members)[i];
      if (i > 0) out += ',';
      out.append("\"").append(key).append("\":");
      std::string step(1, '"');
      step.append(key).push_back('"');
      path_.push_back(std::move(step));
      const bool written = cut(value, out);
      path_.pop_back();
      if (!written) return false;
    }
    out += '}';
    return true;
  }

  bool cut_array(std::string_view array, std::string& out) {
    const auto elements = json_elements(array);
    if (!elements) return false;
    const bool all_short = std::ranges::all_of(
        *elements, [&](std::string_view element) { return element.size() <= part_bytes_; });
    if (!all_short) {
      // A list of a few long values, such as the sheets of a workbook: each is cut in turn.
      out += '[';
      for (std::size_t i = 0; i < elements->size(); ++i) {
        if (i > 0) out += ',';
        path_.push_back(std::to_string(i));
        const bool written = cut((*elements)[i], out);
        path_.pop_back();
        if (!written) return false;
      }
      out += ']';
      return true;
    }
    out += "[]";
    for (std::size_t first = 0; first < elements->size();) {
      std::string slice = R"({"at":[)" + place() + R"(],"items":[)";
      std::size_t bytes = 0;
      std::size_t next = first;
      while (next < elements->size() &&
             (next == first || bytes + (*elements)[next].size() < part_bytes_)) {
        if (next > first) slice += ',';
        slice += (*elements)[next];
        bytes += (*elements)[next].size() + 1;
        ++next;
      }
      slice += "]}";
      slices_.push_back(std::move(slice));
      first = next;
    }
    return true;
  }

  std::string place() const {
    std::string joined;
    for (const std::string& step : path_) {
      if (!joined.empty()) joined += ',';
      joined += step;
    }
    return joined;
  }

  std::size_t part_bytes_;
  std::vector<std::string> path_;
  std::vector<std::string> slices_;
};

}  // namespace

std::vector<std::string> answer_parts(std::string answer, std::size_t part_bytes) {
  if (answer.size() <= part_bytes) return {std::move(answer)};
  Cutter cutter(part_bytes);
  std::string skeleton;
  const auto value = json_value(answer);
  if (!value || !cutter.cut(*value, skeleton) || cutter.slices().empty()) {
    return {std::move(answer)};
  }
  std::vector<std::string> parts;
  parts.reserve(cutter.slices().size() + 1);
  parts.push_back(std::move(skeleton));
  for (std::string& slice : cutter.slices()) parts.push_back(std::move(slice));
  return parts;
}

}  // namespace zephane::app
