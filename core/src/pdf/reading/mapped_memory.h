#pragma once

// Memory taken straight from the system and given straight back to it, for the arenas of
// an analysis' kept pages.

#include <cstddef>
#include <memory_resource>

namespace zephane::pdf {

// Each block is mapped apart, so that freeing it lowers the process' memory at once: freed
// to the allocator, the blocks of the pages done stayed in the process beside the
// detections that grow meanwhile. Blocks are meant to be large (an arena's buffers). Any
// thread.
class MappedMemory final : public std::pmr::memory_resource {
 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;
};

// The one instance: it holds nothing of its own.
MappedMemory& mapped_memory();

}  // namespace zephane::pdf
