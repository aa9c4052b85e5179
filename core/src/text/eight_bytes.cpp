#include "text/eight_bytes.h"

#include "text/ascii_chars.h"

namespace zephane::text {

void append_ascii_lower(std::string& out, std::string_view ascii) {
  const std::size_t old_size = out.size();
  // The size is the one asked for, not the one the callback is given: GCC 12 hands it the
  // grown capacity when the string had to grow.
  const std::size_t new_size = old_size + ascii.size();
  out.resize_and_overwrite(new_size, [&](char* bytes, std::size_t) {
    std::size_t k = 0;
    for (; k + 8 <= ascii.size(); k += 8) {
      const std::uint64_t lowered = ascii_lower_eight(load_eight(ascii.data() + k));
      std::memcpy(bytes + old_size + k, &lowered, sizeof lowered);
    }
    for (; k < ascii.size(); ++k) {
      bytes[old_size + k] = ascii_lower(static_cast<unsigned char>(ascii[k]));
    }
    return new_size;
  });
}

}  // namespace zephane::text
