#include "office/reading/reading_limits.h"

#include <algorithm>

namespace zephane::office {

// Every event but a text starts with "<", and a text lies between two other events.
std::uint64_t xml_event_bound(std::string_view xml) {
  return 2 * static_cast<std::uint64_t>(std::count(xml.begin(), xml.end(), '<')) + 1;
}

}  // namespace zephane::office
