#pragma once

// The checks that decide whether an IBAN or a social-security number candidate is kept,
// and with which reason.

#include <optional>
#include <string_view>

namespace zephane::detect {

// The reason of an IBAN candidate (the matched text), or none when it is dropped.
std::optional<std::string_view> iban_reason(std::string_view candidate);

// The reason of a social-security number candidate (the matched text), or none.
std::optional<std::string_view> nir_reason(std::string_view candidate);

}  // namespace zephane::detect
