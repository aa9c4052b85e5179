#pragma once

#include <string>
#include <string_view>

namespace zephane::office::detail {

// `bytes` read as code page 437, the legacy encoding of ZIP member names.
std::string decode_cp437(std::string_view bytes);

}  // namespace zephane::office::detail
