#pragma once

// How a long answer crosses into the page: in parts the page reads one at a time, drawing
// between them, where one text of 20 MB held it up for half a second. The page puts the
// parts together into the very value of the whole answer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "command/first_screen.h"

namespace zephane::app {

// The parts of a long answer (longer than `part_bytes`), each a JSON text, in the order the
// page reads them: first the answer with its long lists left empty, then each of these lists
// a slice of about `part_bytes` at a time, as {"at": [the list's place: member names and
// element indexes], "items": [its next elements]}. A short answer, or one without a long
// list, is its own one part.
std::vector<std::string> answer_parts(std::string answer,
                                      std::size_t part_bytes = long_answer_bytes);

}  // namespace zephane::app
