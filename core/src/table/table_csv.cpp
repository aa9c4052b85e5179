#include "zephane/table/table_csv.h"

#include <string_view>

namespace zephane::table {

namespace {

constexpr std::string_view csv_start = "\xEF\xBB\xBFpseudonyme;categorie;valeurs\n";
constexpr std::string_view value_separator = " | ";

// Every field is quoted; a line break becomes a space (CR LF two spaces) so that each
// entry stays on one line.
void append_csv_field(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') {
      out.append("\"\"");
    } else if (c == '\r' || c == '\n') {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string joined_values(const std::vector<std::string>& values) {
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined.append(value_separator);
    joined.append(values[i]);
  }
  return joined;
}

}  // namespace

std::string table_to_csv(const std::vector<Correspondence>& entries) {
  std::string out(csv_start);
  for (const Correspondence& entry : entries) {
    append_csv_field(out, entry.pseudonym);
    out.push_back(';');
    append_csv_field(out, entry.category);
    out.push_back(';');
    append_csv_field(out, joined_values(entry.values));
    out.push_back('\n');
  }
  return out;
}

}  // namespace zephane::table
