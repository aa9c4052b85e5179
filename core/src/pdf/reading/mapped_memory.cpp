#include "pdf/reading/mapped_memory.h"

#include <sys/mman.h>

#include <new>

namespace zephane::pdf {

void* MappedMemory::do_allocate(std::size_t bytes, std::size_t /*alignment*/) {
  // A mapping starts on a page, which is aligned enough for anything.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void MappedMemory::do_deallocate(void* block, std::size_t bytes, std::size_t /*alignment*/) {
  munmap(block, bytes);
}

bool MappedMemory::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
  return this == &other;
}

MappedMemory& mapped_memory() {
  static MappedMemory memory;
  return memory;
}

}  // namespace zephane::pdf
