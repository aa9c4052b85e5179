#pragma once

// What the engine's damage bits of a page say, as the page's readings tell it.

#include <cstdint>

#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

PageDamage damage_of(std::uint32_t bits);

}  // namespace zephane::pdf
