#pragma once

// The correspondence table: which real values each pseudonym label replaced.

#include <cstdint>
#include <string>
#include <vector>

namespace zephane::table {

// One pseudonym label and the real values it stands for.
struct Correspondence {
  std::string pseudonym;            // the label as written in the output, "[PERSONNE_1]"
  std::string category;             // the category's French label, "Nom de personne"
  std::vector<std::string> values;  // the written forms replaced, in the order met

  friend bool operator==(const Correspondence&, const Correspondence&) = default;
};

// Members in the order the encrypted file writes them. Nothing enforces unique
// pseudonyms: a table read from a file is taken as it stands.
struct Table {
  std::uint32_t version = 1;
  std::string document;       // name of the document or group the table belongs to
  std::uint64_t created = 0;  // whole seconds since 1970-01-01 00:00:00 UTC
  std::vector<Correspondence> entries;

  friend bool operator==(const Table&, const Table&) = default;
};

// A table of version 1 stamped with the current time, holding `entries` as given
// (no sorting, no check). Never fails; any thread.
Table new_table(std::string document, std::vector<Correspondence> entries);

// Folds `added` into `target`: an entry whose pseudonym is already there (byte for
// byte) adds its values that the existing entry lacks, keeping the existing category;
// any other entry is appended as it is. Nothing is reordered. Never fails.
void merge_correspondences(std::vector<Correspondence>& target,
                           const std::vector<Correspondence>& added);

}  // namespace zephane::table
