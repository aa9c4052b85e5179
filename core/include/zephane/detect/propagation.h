#pragma once

// Propagation of known values: the other occurrences in a text of the persons, places,
// companies and identifiers already found.

#include <string>
#include <string_view>
#include <vector>

#include "zephane/detect/finding.h"

namespace zephane::detect {

// Appends a finding for each occurrence in `text` of a value of `known` (categories
// personne, lieu, societe and identifiant; never a finding whose reason begins "Même ")
// that overlaps neither the findings already in `findings` nor another appended one, with
// the known value's key and the reason "Même … que « … »". Leaves `findings` sorted by
// start (stable). Never fails; any thread.
void propagate_detections(std::string_view text, std::vector<Finding>& findings,
                          const std::vector<Finding>& known);

// The listed first names that a person name holds before its surname, as written:
// "Jean-Pierre DUPONT" gives "Jean" and "Pierre".
std::vector<std::string> name_words(std::string_view name);

}  // namespace zephane::detect
