/*
 * Runs a workbook reader in a forked child, so that a crash or endless loop there cannot take the
 * calling process down. The child encodes the reader's answer and sends it through a pipe; the
 * parent collects it under a time and a size limit, reaps the child, and decodes the bytes. An
 * answer counts only if the child exited with 0 and the bytes decode completely. AnswerWriter and
 * AnswerReader share one unversioned layout and have to change together.
 */
#include "office/reading/isolated_reading.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "office/reading/compound_file.h"
#include "office/reading/little_endian.h"

namespace zephane::office {

namespace {

// A reading that lasts longer has met a record that makes the reader loop.
constexpr std::chrono::seconds reading_time_limit{300};
// The encoded answer can never legitimately exceed the workbook limits by this much.
constexpr std::size_t max_answer_bytes =
    max_workbook_text_bytes + max_workbook_cells * 32 + (std::size_t{64} << 20);

// The answer of the reader as bytes: a status byte, then the message, or the sheets with
// their cells.
class AnswerWriter {
 public:
  std::string encode(const Result<std::vector<WorkbookSheet>>& answer) {
    number(answer.has_value() ? 0 : 1, 1);
    if (!answer) {
      text(answer.error());
      return std::move(out_);
    }
    number(answer->size(), 8);
    for (const WorkbookSheet& sheet : *answer) {
      text(sheet.name);
      number(sheet.hidden ? 1 : 0, 1);
      number(sheet.cells.size(), 8);
      for (const WorkbookCell& cell : sheet.cells) {
        number(cell.row, 4);
        number(cell.column, 4);
        // The variant's index is the tag that cell_value switches on, so reordering the
        // alternatives of WorkbookValue means changing its cases too.
        number(cell.value.index(), 1);
        std::visit([this](const auto& value) { this->value(value); }, cell.value);
      }
    }
    return std::move(out_);
  }

 private:
  void number(std::uint64_t value, std::size_t width) {
    // Little-endian, whatever the machine: number(258, 4) writes the bytes 2, 1, 0, 0.
    for (std::size_t i = 0; i < width; ++i) out_ += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  void text(std::string_view value) {
    number(value.size(), 8);
    out_ += value;
  }
  void value(std::int64_t integer) { number(static_cast<std::uint64_t>(integer), 8); }
  // Doubles travel as their bit pattern, so they come back exactly.
  void value(double number_value) { number(std::bit_cast<std::uint64_t>(number_value), 8); }
  void value(bool boolean) { number(boolean ? 1 : 0, 1); }
  void value(const DateSerial& date) { value(date.serial); }
  void value(const IsoDateText& iso) { text(iso.text); }
  void value(const std::string& string) { text(string); }

  std::string out_;
};

// Reads the answer back; any inconsistency makes the whole answer unusable.
class AnswerReader {
 public:
  explicit AnswerReader(std::string_view in) : in_(in) {}

  // There are two levels of failure: an empty optional means the bytes are unusable, while a
  // failed Result inside it carries the reader's own message.
  std::optional<Result<std::vector<WorkbookSheet>>> decode() {
    const auto status = number(1);
    if (!status) return std::nullopt;
    if (*status != 0) {
      auto message = text();
      if (!message || !at_end()) return std::nullopt;
      return fail(std::move(*message));
    }
    const auto sheet_count = number(8);
    if (!sheet_count) return std::nullopt;
    std::vector<WorkbookSheet> sheets;
    // Nothing is reserved from the announced counts, so a false count runs out of input and fails
    // instead of asking for a huge allocation.
    for (std::uint64_t s = 0; s < *sheet_count; ++s) {
      WorkbookSheet sheet;
      auto name = text();
      const auto hidden = number(1);
      const auto cell_count = number(8);
      if (!name || !hidden || !cell_count || *cell_count > max_workbook_cells) return std::nullopt;
      sheet.name = std::move(*name);
      sheet.hidden = *hidden != 0;
      for (std::uint64_t c = 0; c < *cell_count; ++c) {
        const auto row = number(4);
        const auto column = number(4);
        auto value = row && column ? cell_value() : std::nullopt;
        if (!value) return std::nullopt;
        sheet.cells.push_back({static_cast<std::uint32_t>(*row),
                               static_cast<std::uint32_t>(*column), std::move(*value)});
      }
      sheets.push_back(std::move(sheet));
    }
    // Leftover bytes show that the two sides disagree on the layout, so the sheets are refused as
    // well.
    if (!at_end()) return std::nullopt;
    return sheets;
  }

 private:
  bool at_end() const { return at_ == in_.size(); }

  std::optional<std::uint64_t> number(std::size_t width) {
    // at_ never passes the end, so this subtraction cannot wrap. Comparing the remainder also
    // avoids the overflow that adding a huge announced size to at_ could cause in text().
    if (in_.size() - at_ < width) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{u8_at(in_, at_ + i)} << (8 * i);
    at_ += width;
    return value;
  }

  std::optional<std::string> text() {
    const auto size = number(8);
    if (!size || in_.size() - at_ < *size) return std::nullopt;
    std::string value(in_.substr(at_, *size));
    at_ += *size;
    return value;
  }

  std::optional<WorkbookValue> cell_value() {
    const auto kind = number(1);
    if (!kind) return std::nullopt;
    switch (*kind) {
      case 0:
        if (const auto bits = number(8)) return static_cast<std::int64_t>(*bits);
        return std::nullopt;
      case 1:
        if (const auto bits = number(8)) return std::bit_cast<double>(*bits);
        return std::nullopt;
      case 2:
        if (const auto flag = number(1)) return *flag != 0;
        return std::nullopt;
      case 3:
        if (const auto bits = number(8)) return DateSerial{std::bit_cast<double>(*bits)};
        return std::nullopt;
      case 4:
        if (auto iso = text()) return IsoDateText{std::move(*iso)};
        return std::nullopt;
      case 5:
        if (auto string = text()) return std::move(*string);
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  std::string_view in_;
  std::size_t at_ = 0;
};

// Writes the whole answer to `fd`; in the child, where nothing else may be relied on.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

[[noreturn]] void run_child(int fd,
                            const std::function<Result<std::vector<WorkbookSheet>>()>& reader) {
  // Status 0 is set only after the whole answer has been written; an exception from the reader
  // leaves 1.
  int status = 1;
  try {
    if (write_all(fd, AnswerWriter().encode(reader()))) status = 0;
  } catch (...) {
    status = 1;
  }
  // _exit skips the exit handlers and stream buffers inherited from the parent, which would
  // otherwise run or be flushed a second time.
  _exit(status);
}

// Everything the child sends, until it closes its end; none past the time or size limit.
std::optional<std::string> read_answer(int fd) {
  // The deadline is fixed once, so interrupted calls or a child that sends a few bytes at a time
  // cannot extend it.
  const auto deadline = std::chrono::steady_clock::now() + reading_time_limit;
  std::string answer;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // The end of the pipe is also reached when the child dies midway, so the answer may be
    // incomplete here; the exit status and the decoder settle that.
    if (n == 0) return answer;
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.size() > max_answer_bytes) return std::nullopt;
  }
}

// Whether the child ended normally; a child still running is killed first.
bool child_succeeded(pid_t child, bool answered) {
  // Without the kill, waitpid would block for as long as a looping child runs. The child is waited
  // for in both cases, so it does not stay behind as a zombie.
  if (!answered) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return answered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string damaged_message() { return unreadable_workbook_message(damaged_file_description); }

}  // namespace

Result<std::vector<WorkbookSheet>> read_in_child_process(
    const std::function<Result<std::vector<WorkbookSheet>>()>& reader) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return fail(unreadable_workbook_message("lecture isolée impossible à démarrer"));
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    run_child(ends[1], reader);
  }
  // The parent must drop its own copy of the write end before reading: while it is open, the pipe
  // never reports its end and read_answer would wait for the time limit.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return fail(unreadable_workbook_message("lecture isolée impossible à démarrer"));
  }
  const std::optional<std::string> answer = read_answer(ends[0]);
  close(ends[0]);
  // This test comes before `*answer` is used: child_succeeded returns false when there is no
  // answer.
  if (!child_succeeded(child, answer.has_value())) return fail(damaged_message());
  auto decoded = AnswerReader(*answer).decode();
  if (!decoded) return fail(damaged_message());
  return std::move(*decoded);
}

}  // namespace zephane::office
