#include "office/reading/biff_stream.h"

#include <algorithm>

#include "office/reading/little_endian.h"
#include "zephane/text/unicode.h"

namespace zephane::office {

namespace {

// The bytes of a record and of the CONTINUE records after it, read as one sequence.
class ContinuedBytes {
 public:
  ContinuedBytes(std::string_view body, BiffCursor& cursor) : piece_(body), cursor_(cursor) {}

  // Whether the bytes of the record read so far end here, a CONTINUE record or not next.
  bool at_end() {
    while (at_ >= piece_.size()) {
      if (!next_piece()) return true;
    }
    return false;
  }

  std::optional<std::uint32_t> number(std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      if (at_end()) return std::nullopt;
      value |= std::uint32_t{u8_at(piece_, at_++)} << (8 * i);
    }
    return value;
  }

  bool skip(std::uint64_t count) {
    while (count > 0) {
      if (at_end()) return false;
      const std::uint64_t step = std::min<std::uint64_t>(count, piece_.size() - at_);
      at_ += static_cast<std::size_t>(step);
      count -= step;
    }
    return true;
  }

  // Characters of a string; a CONTINUE record that goes on with them starts with an
  // option byte telling their width again.
  bool characters(std::string& out, std::size_t count, bool wide) {
    while (count > 0) {
      if (at_ >= piece_.size()) {
        if (!next_piece() || piece_.empty()) return false;
        wide = (u8_at(piece_, 0) & 0x01) != 0;
        at_ = 1;
        continue;
      }
      const std::size_t taken = append_biff_characters(out, piece_.substr(at_), wide, count);
      if (taken == 0) return false;
      at_ += taken * (wide ? 2 : 1);
      count -= taken;
    }
    return true;
  }

 private:
  bool next_piece() {
    const std::optional<std::string_view> body = cursor_.next_continue();
    if (!body) return false;
    piece_ = *body;
    at_ = 0;
    return true;
  }

  std::string_view piece_;
  std::size_t at_ = 0;
  BiffCursor& cursor_;
};

// One string of the shared-string table: its character count, its option byte, the
// counts of its formatting runs and of its phonetic data, its characters, then those.
std::optional<std::string> shared_string(ContinuedBytes& bytes) {
  const auto count = bytes.number(2);
  const auto options = bytes.number(1);
  if (!count || !options) return std::nullopt;
  const auto runs = (*options & 0x08) != 0 ? bytes.number(2) : std::optional<std::uint32_t>(0);
  const auto phonetic = (*options & 0x04) != 0 ? bytes.number(4) : std::optional<std::uint32_t>(0);
  if (!runs || !phonetic) return std::nullopt;
  std::string text;
  if (!bytes.characters(text, *count, (*options & 0x01) != 0)) return std::nullopt;
  if (!bytes.skip(std::uint64_t{*runs} * 4 + *phonetic)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<BiffRecord> BiffCursor::next() {
  if (at_ + 4 > stream_.size()) return std::nullopt;
  const std::uint16_t type = u16_at(stream_, at_);
  const std::size_t length = u16_at(stream_, at_ + 2);
  if (at_ + 4 + length > stream_.size()) return std::nullopt;
  const BiffRecord record{type, stream_.substr(at_ + 4, length)};
  at_ += 4 + length;
  return record;
}

std::optional<std::string_view> BiffCursor::next_continue() {
  if (peek_type() != biff_continue_record) return std::nullopt;
  const std::optional<BiffRecord> record = next();
  if (!record) return std::nullopt;
  return record->body;
}

std::optional<std::uint16_t> BiffCursor::peek_type() const {
  if (at_ + 4 > stream_.size()) return std::nullopt;
  return u16_at(stream_, at_);
}

std::size_t append_biff_characters(std::string& out, std::string_view bytes, bool wide,
                                   std::size_t count) {
  const std::size_t width = wide ? 2 : 1;
  const std::size_t available = std::min(count, bytes.size() / width);
  for (std::size_t i = 0; i < available; ++i) {
    if (!wide) {
      text::append_utf8(out, u8_at(bytes, i));
      continue;
    }
    const char32_t unit = u16_at(bytes, i * 2);
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const char32_t low = i + 1 < available ? u16_at(bytes, (i + 1) * 2) : 0;
    if (high && low >= 0xDC00 && low < 0xE000) {
      text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else {
      text::append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit);
    }
  }
  return available;
}

std::string biff8_string(std::string_view bytes, std::size_t count, BiffCursor& cursor) {
  std::string out;
  std::size_t left = count;
  while (!bytes.empty()) {
    const bool wide = (u8_at(bytes, 0) & 0x01) != 0;
    left -= append_biff_characters(out, bytes.substr(1), wide, left);
    if (left == 0) break;
    const std::optional<std::string_view> body = cursor.next_continue();
    if (!body) break;
    bytes = *body;
  }
  return out;
}

std::optional<std::vector<std::string>> read_shared_string_table(std::string_view body,
                                                                 BiffCursor& cursor,
                                                                 std::size_t max_bytes) {
  ContinuedBytes bytes(body, cursor);
  std::vector<std::string> strings;
  if (!bytes.skip(8)) return strings;  // the declared counts
  std::size_t held = 0;
  while (!bytes.at_end()) {
    std::optional<std::string> text = shared_string(bytes);
    if (!text) break;
    held += sizeof(std::string) + text->size();
    if (held > max_bytes) return std::nullopt;
    strings.push_back(std::move(*text));
  }
  return strings;
}

}  // namespace zephane::office
