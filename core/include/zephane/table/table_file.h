#pragma once

// The encrypted correspondence table file (".zptable"): a 48-byte header ("ZPTABLE",
// format byte 1, Argon2id memory in KiB, passes and lanes, salt, nonce), then the table
// as JSON encrypted with AES-256-GCM under a key derived from the password by Argon2id,
// then the 16-byte tag. The header is authenticated with the content, so a wrong
// password and any changed byte give the same refusal.
//
// Both operations are pure functions over their arguments (the caller reads and writes
// the file) and may run on any thread, several at once. The derived key and the
// decrypted JSON are wiped on every path.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zephane/result.h"
#include "zephane/table/table.h"

namespace zephane::table {

// The whole file content, with a fresh random salt and nonce. Errors: "Le mot de passe
// doit contenir au moins 8 caractères." (counted in Unicode characters), a refused or
// failed key derivation, "Clé invalide", "Chiffrement impossible".
Result<std::vector<std::uint8_t>> encrypt_table(const Table& table, std::string_view password);

// The table stored in `file`. Errors, the first failing check giving the answer:
// "Ce fichier n'est pas une table de correspondance Zephane." (short file or another
// kind), "Table de correspondance illisible (paramètres invalides)." (Argon2 parameters
// beyond what a table may ask for), a refused or failed key derivation, "Clé invalide",
// "Mot de passe incorrect, ou fichier modifié.", "Table de correspondance illisible : "
// followed by the fault of the decrypted JSON. The table's version is not checked.
Result<Table> decrypt_table(std::span<const std::uint8_t> file, std::string_view password);

}  // namespace zephane::table
