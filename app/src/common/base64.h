#pragma once

// Standard Base64 (RFC 4648): "A"–"Z", "a"–"z", "0"–"9", "+", "/", "=" padding, no line
// breaks.

#include <string>
#include <string_view>

namespace zephane::app {

// 4 × ⌈n ÷ 3⌉ characters for n bytes. Pure.
std::string base64(std::string_view bytes);

}  // namespace zephane::app
