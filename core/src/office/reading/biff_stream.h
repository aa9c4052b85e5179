#pragma once

// Walking the records of a legacy Excel workbook stream, and reading the strings they
// hold, which may go on into the CONTINUE records that follow them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephane::office {

inline constexpr std::uint16_t biff_continue_record = 0x003C;

struct BiffRecord {
  std::uint16_t type = 0;
  std::string_view body;
};

// Walks the records from an offset; stops at the end of the stream or at a cut record.
class BiffCursor {
 public:
  BiffCursor(std::string_view stream, std::size_t offset) : stream_(stream), at_(offset) {}

  std::optional<BiffRecord> next();
  std::optional<std::uint16_t> peek_type() const;
  // The body of the next record when it is a whole CONTINUE record, stepping over it.
  std::optional<std::string_view> next_continue();
  // Where the next record starts.
  std::size_t offset() const { return at_; }

 private:
  std::string_view stream_;
  std::size_t at_;
};

// Appends up to `count` characters stored one byte (Latin-1) or two (UTF-16LE) each;
// answers how many were taken.
std::size_t append_biff_characters(std::string& out, std::string_view bytes, bool wide,
                                   std::size_t count);

// A BIFF8 string of `count` characters whose option byte is `bytes[0]`, going on into the
// CONTINUE records that follow, each of which starts its part with an option byte again.
std::string biff8_string(std::string_view bytes, std::size_t count, BiffCursor& cursor);

// The strings of the shared-string table whose record body is `body`, going on into the
// CONTINUE records that follow; none when they would take more than `max_bytes` of
// memory. The counts the table declares are not trusted: every string the records hold
// is read, up to the first one cut short.
std::optional<std::vector<std::string>> read_shared_string_table(std::string_view body,
                                                                 BiffCursor& cursor,
                                                                 std::size_t max_bytes);

}  // namespace zephane::office
