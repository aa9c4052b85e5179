#include "state/user_state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "zephane/export/output_file.h"
#include "zephane/os_error.h"
#include "zephane/text/json_literals.h"

namespace zephane::app {

namespace {

constexpr std::array<std::string_view, 3> member_names = {"derniere_verification", "cgu",
                                                          "cgu_acceptees_le"};

constexpr std::array<std::optional<std::string> StoredUserState::*, 3> members = {
    &StoredUserState::derniere_verification, &StoredUserState::cgu,
    &StoredUserState::cgu_acceptees_le};

// Walks the parser's events: the top value must be an object; a known member must be a
// string or null and occur once; other members are skipped whatever they hold.
class StrictStateReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  StoredUserState state;

  bool null() override { return scalar(std::nullopt); }
  bool boolean(bool) override { return scalar_of_other_type(); }
  bool number_integer(number_integer_t) override { return scalar_of_other_type(); }
  bool number_unsigned(number_unsigned_t) override { return scalar_of_other_type(); }
  bool number_float(number_float_t, const string_t&) override { return scalar_of_other_type(); }
  bool string(string_t& value) override { return scalar(value); }
  bool binary(binary_t&) override { return scalar_of_other_type(); }
  bool start_object(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return depth_ != 0 && open(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    current_ = std::nullopt;
    for (std::size_t index = 0; index < member_names.size(); ++index) {
      if (name != member_names[index]) continue;
      if (seen_[index]) return false;
      seen_[index] = true;
      current_ = index;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool open() {
    if (depth_ == 1 && current_) return false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool scalar(std::optional<std::string> value) {
    if (depth_ == 0) return false;
    if (depth_ == 1 && current_) state.*members[*current_] = std::move(value);
    return true;
  }
  bool scalar_of_other_type() { return depth_ != 0 && !(depth_ == 1 && current_); }

  std::size_t depth_ = 0;
  std::optional<std::size_t> current_;
  std::array<bool, member_names.size()> seen_{};
};

// The whole content of the regular file open at `descriptor`, or none when it is anything
// else, is larger than max_user_state_size, or cannot be read.
std::optional<std::string> small_regular_file_bytes(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > static_cast<off_t>(max_user_state_size)) {
    return std::nullopt;
  }
  std::string bytes(max_user_state_size + 1, '\0');
  std::size_t length = 0;
  while (length < bytes.size()) {
    const ssize_t count = ::read(descriptor, bytes.data() + length, bytes.size() - length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  // A file that grew past the bound while it was read is no state file either.
  if (length > max_user_state_size) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace

StoredUserState parse_user_state(std::string_view bytes) {
  StrictStateReader reader;
  if (!nlohmann::json::sax_parse(bytes, &reader, nlohmann::json::input_format_t::json, true)) {
    return {};
  }
  return reader.state;
}

std::string user_state_text(const StoredUserState& state) {
  std::string text = "{\n";
  for (std::size_t index = 0; index < member_names.size(); ++index) {
    text += "  ";
    text::append_json_string(text, member_names[index]);
    text += ": ";
    const std::optional<std::string>& value = state.*members[index];
    if (value) {
      text::append_json_string(text, *value);
    } else {
      text += "null";
    }
    text += index + 1 < member_names.size() ? ",\n" : "\n";
  }
  return text + "}";
}

StoredUserState read_user_state(const std::filesystem::path& path) {
  // Without blocking, so that a FIFO in its place answers at once; a link is followed, since
  // a user may keep the file elsewhere, but only a regular file is read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return {};
  const std::optional<std::string> bytes = small_regular_file_bytes(descriptor);
  ::close(descriptor);
  return bytes ? parse_user_state(*bytes) : StoredUserState{};
}

Result<void> write_user_state(const StoredUserState& state, const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return fail(os_error_text(error.value()));
  }
  return exporting::write_whole_file(path, user_state_text(state));
}

}  // namespace zephane::app
