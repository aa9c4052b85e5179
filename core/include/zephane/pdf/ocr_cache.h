#pragma once

// The characters that OCR read, per (document hash, page index), kept for
// the life of the engine: no size limit, no eviction.

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "zephane/pdf/page_char.h"

namespace zephane::pdf {

class OcrCache {
 public:
  // A copy of the characters stored for the page, or none. Each call takes
  // the cache's lock for its own duration only.
  std::optional<std::vector<PageChar>> lookup(std::uint64_t document_hash,
                                              std::uint16_t page) const;
  // Stores the characters, replacing what was stored for the page.
  void store(std::uint64_t document_hash, std::uint16_t page, std::vector<PageChar> chars);

 private:
  struct Key {
    std::uint64_t document_hash;
    std::uint16_t page;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };

  mutable std::mutex mutex_;
  std::unordered_map<Key, std::vector<PageChar>, KeyHash> pages_;
};

}  // namespace zephane::pdf
