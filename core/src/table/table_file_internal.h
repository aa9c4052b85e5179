#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "table/key_derivation.h"
#include "table/random_source.h"
#include "zephane/result.h"
#include "zephane/table/table.h"

namespace zephane::table {

inline constexpr std::size_t table_header_size = 48;

// What `encrypt_table` uses; tests write fixed or cheap files through other values.
struct TableWriteOptions {
  Argon2Params argon2 = written_argon2_params;
  RandomSource random = system_random_bytes;
};

Result<std::vector<std::uint8_t>> encrypt_table_with(const Table& table, std::string_view password,
                                                     const TableWriteOptions& options);

}  // namespace zephane::table
