/*
 * Saves a table in the form that the destination's name chooses, and opens the encrypted form
 * only. Files are handled whole in memory: encryption gives all the bytes before the write begins,
 * and a reading ends before decryption starts.
 */
#include "tables/table_files.h"

#include <cstdint>
#include <span>
#include <string>

#include "zephane/export/output_file.h"
#include "zephane/intake/intake.h"
#include "zephane/table/table_csv.h"
#include "zephane/table/table_file.h"

namespace zephane::app {

namespace {

// Changes A to Z only, whatever the locale: 'C' is 67 - 65 + 97 = 99, which is 'c'. Other bytes,
// such as those of accented letters, pass unchanged.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_csv_destination(std::string_view destination) {
  constexpr std::string_view suffix = ".csv";
  // Without this test the subtraction below would wrap around for a short name, and substr would
  // throw.
  if (destination.size() < suffix.size()) return false;
  const std::string_view end = destination.substr(destination.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (ascii_lower(end[i]) != suffix[i]) return false;
  }
  return true;
}

Result<void> save_table_file(const Table& table, const std::filesystem::path& destination,
                             const std::optional<SecretText>& password) {
  // Tested before the password, so a CSV can be saved without one.
  if (is_csv_destination(destination.native())) {
    return exporting::write_output_file(destination, table::table_to_csv(table.entries));
  }
  if (!password) return fail(std::string(missing_password_message));
  auto file = table::encrypt_table(table, password->view());
  if (!file) return fail(std::move(file.error()));
  return exporting::write_output_file(
      destination, std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Result<Table> open_table_file(const std::filesystem::path& path, const SecretText& password) {
  auto bytes = intake::read_input_file(path);
  if (!bytes) return fail(std::move(bytes.error()));
  // A view of `bytes`, not a copy: `bytes` must live until decrypt_table returns.
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                           bytes->size());
  return table::decrypt_table(file, password.view());
}

}  // namespace zephane::app
