// Opening a correspondence table against a bare Argon2id run with the same cost: the
// difference is what decryption and the JSON reader add.

#include <argon2.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "table/key_derivation.h"
#include "zephane/table/table_file.h"

namespace {

// Two benchmarks to be read side by side: one decrypts a table encrypted beforehand with this
// password, the other runs only the Argon2id hash on the same password. Both are reported in
// milliseconds, so they subtract directly.
constexpr std::string_view password = "mot de passe de mesure";

zephane::table::Table sample_table(std::size_t entries) {
  zephane::table::Table table{
      .version = 1, .document = "Lot de 40 document(s)", .created = 0, .entries = {}};
  for (std::size_t i = 1; i <= entries; ++i) {
    // Entry 1 has the label [PERSONNE_1] and two forms, "Prénom1 Nom" and "M. Nom1", so labels
    // stay distinct and the file grows with the count.
    table.entries.push_back(
        {"[PERSONNE_" + std::to_string(i) + "]",
         "Nom de personne",
         {"Prénom" + std::to_string(i) + " Nom", "M. Nom" + std::to_string(i)}});
  }
  return table;
}

void OpenTable(benchmark::State& state) {
  // Encrypting happens before the timed loop, so only decryption is measured.
  const auto file = zephane::table::encrypt_table(
      sample_table(static_cast<std::size_t>(state.range(0))), password);
  if (!file) {
    state.SkipWithError(file.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto table = zephane::table::decrypt_table(*file, password);
    benchmark::DoNotOptimize(table);
  }
  state.counters["file_bytes"] = static_cast<double>(file->size());
}
BENCHMARK(OpenTable)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

void BareArgon2id(benchmark::State& state) {
  // Taking the cost from the table code's own constants keeps this baseline in step if they
  // change.
  const auto& params = zephane::table::written_argon2_params;
  const std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> key{};
  for (auto _ : state) {
    const int status =
        argon2id_hash_raw(params.passes, params.memory_kib, params.lanes, password.data(),
                          password.size(), salt.data(), salt.size(), key.data(), key.size());
    if (status != ARGON2_OK) state.SkipWithError(argon2_error_message(status));
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BareArgon2id)->Unit(benchmark::kMillisecond);

}  // namespace
