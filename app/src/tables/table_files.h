#pragma once

// Correspondence tables as files: saving one encrypted or as plain CSV, and opening an
// encrypted one with its password.

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/library_types.h"
#include "common/secret_text.h"
#include "zephane/result.h"

namespace zephane::app {

inline constexpr std::string_view missing_password_message = "Mot de passe manquant.";

// True when `destination`, lower-cased, ends with ".csv": the plain form. Pure.
bool is_csv_destination(std::string_view destination);

// Writes `table` to `destination`, whole or not at all (write_output_file): as CSV by
// is_csv_destination, the password then unused; else encrypted with `password`. Errors:
// missing_password_message, encrypt_table's, "Écriture impossible : " and the cause.
// Any thread.
Result<void> save_table_file(const Table& table, const std::filesystem::path& destination,
                             const std::optional<SecretText>& password);

// The table of the encrypted file at `path`. Errors: "Lecture impossible : " and the
// cause, or decrypt_table's. Any thread.
Result<Table> open_table_file(const std::filesystem::path& path, const SecretText& password);

}  // namespace zephane::app
