#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "table/secret.h"
#include "zephane/result.h"

namespace zephane::table {

struct Argon2Params {
  std::uint32_t memory_kib = 0;
  std::uint32_t passes = 0;
  std::uint32_t lanes = 0;
};

// What every table file is written with.
inline constexpr Argon2Params written_argon2_params{.memory_kib = 65536, .passes = 3, .lanes = 1};

inline constexpr std::size_t salt_size = 16;

// Argon2id version 0x13 of the password's bytes as typed, with no secret and no
// associated data. Parameters Argon2 refuses give "Paramètres de chiffrement
// invalides : " and the library's description, checked before any memory is taken;
// a failed computation gives "Dérivation de la clé impossible : " and the description.
// Any thread.
Result<TableKey> derive_table_key(std::string_view password,
                                  std::span<const std::uint8_t, salt_size> salt,
                                  const Argon2Params& params);

}  // namespace zephane::table
