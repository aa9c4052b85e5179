#pragma once

// The entry point every fuzz target defines. A coverage-guided fuzzer calls it with the
// inputs it makes; the replay program with the inputs kept in the repository. It must
// never crash, hang or leak, whatever the bytes: bad input only ever gives a message.

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zephane::fuzz {

inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zephane::fuzz
