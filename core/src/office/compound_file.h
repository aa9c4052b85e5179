#pragma once

// Reading one stream out of a compound file, the container of legacy Office documents.

#include <initializer_list>
#include <string>
#include <string_view>

#include "zephane/result.h"

namespace zephane::office {

// Whether `bytes` starts with the compound-file signature.
bool is_compound_file(std::string_view bytes);

// The content of the first stream whose name equals one of `names` (compared without
// regard to ASCII case), or a French description of why it cannot be read.
Result<std::string> read_compound_stream(std::string_view bytes,
                                         std::initializer_list<std::string_view> names);

}  // namespace zephane::office
