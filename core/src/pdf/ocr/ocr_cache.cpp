/*
 * Keeps the recognised characters of pages in a map under document hash and page number; one mutex
 * guards each read and write, and a lookup hands out a copy, which a later store cannot change.
 */
#include "zephane/pdf/ocr_cache.h"

#include <functional>

namespace zephane::pdf {

std::size_t OcrCache::KeyHash::operator()(const Key& key) const noexcept {
  // The page number goes into the top bits: page 1 flips bit 48 of the hash.
  return std::hash<std::uint64_t>{}(key.document_hash ^ (std::uint64_t{key.page} << 48));
}

std::optional<std::vector<PageChar>> OcrCache::lookup(std::uint64_t document_hash,
                                                      std::uint16_t page) const {
  const std::lock_guard lock(mutex_);
  const auto found = pages_.find(Key{document_hash, page});
  if (found == pages_.end()) return std::nullopt;
  return found->second;
}

void OcrCache::store(std::uint64_t document_hash, std::uint16_t page, std::vector<PageChar> chars) {
  const std::lock_guard lock(mutex_);
  pages_.insert_or_assign(Key{document_hash, page}, std::move(chars));
}

}  // namespace zephane::pdf
