/*
 * Turns a table into compact JSON, with no white space between tokens, in one byte buffer.
 * write_table_json owns the buffer and lends it to a JsonWriter, and write_array and write_entry
 * send their parts through that writer in the order they must stand. Punctuation and key names go
 * out raw, while text from the table goes through string(), which quotes and escapes it.
 */
#include <array>
#include <string>
#include <vector>

#include "table/table_json.h"
#include "zephane/text/unicode.h"

namespace zephane::table {

namespace {

class JsonWriter {
 public:
  explicit JsonWriter(SecretBytes& out) : out_(out) {}

  void raw(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

  void number(std::uint64_t value) { raw(std::to_string(value)); }

  // JSON is exchanged as UTF-8, so a text that is not valid is first decoded with loss and its
  // bytes then differ from those in the table.
  void string(std::string_view text) {
    if (!text::is_valid_utf8(text)) {
      escaped(text::decode_utf8_lossy(text));
      return;
    }
    escaped(text);
  }

 private:
  void escaped(std::string_view text) {
    static constexpr std::array<char, 16> hex_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out_.push_back('"');
    for (const char c : text) {
      // Unsigned, so that a byte of a longer UTF-8 character, such as 0xC3, is not a negative
      // number that passes for a control character below.
      const auto byte = static_cast<std::uint8_t>(c);
      switch (c) {
        case '"':
          raw("\\\"");
          break;
        case '\\':
          raw("\\\\");
          break;
        case '\b':
          raw("\\b");
          break;
        case '\t':
          raw("\\t");
          break;
        case '\n':
          raw("\\n");
          break;
        case '\f':
          raw("\\f");
          break;
        case '\r':
          raw("\\r");
          break;
        default:
          if (byte < 0x20) {
            raw("\\u00");
            out_.push_back(static_cast<std::uint8_t>(hex_digits[byte >> 4]));
            out_.push_back(static_cast<std::uint8_t>(hex_digits[byte & 0x0F]));
          } else {
            out_.push_back(byte);
          }
      }
    }
    out_.push_back('"');
  }

  SecretBytes& out_;
};

template <typename T, typename WriteOne>
void write_array(JsonWriter& json, const std::vector<T>& items, WriteOne write_one) {
  json.raw("[");
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The comma goes before each item but the first, so an empty vector gives [].
    if (i > 0) json.raw(",");
    write_one(items[i]);
  }
  json.raw("]");
}

void write_entry(JsonWriter& json, const Correspondence& entry) {
  json.raw("{\"pseudonym\":");
  json.string(entry.pseudonym);
  json.raw(",\"category\":");
  json.string(entry.category);
  json.raw(",\"values\":");
  write_array(json, entry.values, [&](const std::string& value) { json.string(value); });
  json.raw("}");
}

}  // namespace

SecretBytes write_table_json(const Table& table) {
  SecretBytes out;
  JsonWriter json(out);
  json.raw("{\"version\":");
  json.number(table.version);
  json.raw(",\"document\":");
  json.string(table.document);
  json.raw(",\"created\":");
  json.number(table.created);
  json.raw(",\"entries\":");
  write_array(json, table.entries, [&](const Correspondence& entry) { write_entry(json, entry); });
  json.raw("}");
  return out;
}

}  // namespace zephane::table
