#include "table/key_derivation.h"

#include <argon2.h>

#include <string>

namespace zephane::table {

namespace {

// The library's own input rules, applied first so that a refusal is told apart from a
// failed computation and so that nothing is allocated for parameters it would refuse.
int check_params(std::string_view password, const Argon2Params& params) {
  if (password.size() > ARGON2_MAX_PWD_LENGTH) return ARGON2_PWD_TOO_LONG;
  const std::uint64_t memory = params.memory_kib;
  if (memory < ARGON2_MIN_MEMORY) return ARGON2_MEMORY_TOO_LITTLE;
  if (memory > ARGON2_MAX_MEMORY) return ARGON2_MEMORY_TOO_MUCH;
  if (memory < std::uint64_t{8} * params.lanes) return ARGON2_MEMORY_TOO_LITTLE;
  if (params.passes < ARGON2_MIN_TIME) return ARGON2_TIME_TOO_SMALL;
  if (params.lanes < ARGON2_MIN_LANES) return ARGON2_LANES_TOO_FEW;
  if (params.lanes > ARGON2_MAX_LANES) return ARGON2_LANES_TOO_MANY;
  return ARGON2_OK;
}

}  // namespace

Result<TableKey> derive_table_key(std::string_view password,
                                  std::span<const std::uint8_t, salt_size> salt,
                                  const Argon2Params& params) {
  if (const int refusal = check_params(password, params); refusal != ARGON2_OK) {
    return fail(std::string("Paramètres de chiffrement invalides : ") +
                argon2_error_message(refusal));
  }
  TableKey key;
  // The library never writes through these pointers; its context type is not const.
  argon2_context context{};
  context.out = key.data();
  context.outlen = TableKey::size;
  context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
  context.pwdlen = static_cast<std::uint32_t>(password.size());
  context.salt = const_cast<std::uint8_t*>(salt.data());
  context.saltlen = salt_size;
  context.t_cost = params.passes;
  context.m_cost = params.memory_kib;
  context.lanes = params.lanes;
  context.threads = params.lanes;
  context.version = ARGON2_VERSION_13;
  context.flags = ARGON2_DEFAULT_FLAGS;
  if (const int status = argon2_ctx(&context, Argon2_id); status != ARGON2_OK) {
    return fail(std::string("Dérivation de la clé impossible : ") + argon2_error_message(status));
  }
  return key;
}

}  // namespace zephane::table
