#pragma once

// Buffers for key material and decrypted tables: whatever they held is overwritten
// with zeros before the memory goes back to the allocator, on every path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace zephane::table {

// Overwrites `size` bytes in a way the compiler cannot drop.
void wipe_bytes(void* data, std::size_t size) noexcept;

// Wipes each block over its whole allocated capacity, not only the used part, so
// copies left behind when a vector grows are wiped too.
template <typename T>
struct WipingAllocator {
  using value_type = T;

  WipingAllocator() = default;
  template <typename U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    wipe_bytes(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }

  template <typename U>
  friend bool operator==(const WipingAllocator&, const WipingAllocator<U>&) noexcept {
    return true;
  }
};

using SecretBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;

// The 32-byte table key, zeroed when it goes out of scope.
class TableKey {
 public:
  static constexpr std::size_t size = 32;

  TableKey() = default;
  TableKey(const TableKey&) = delete;
  TableKey& operator=(const TableKey&) = delete;
  TableKey(TableKey&& other) noexcept : bytes_(other.bytes_) { other.wipe(); }
  TableKey& operator=(TableKey&&) = delete;
  ~TableKey() { wipe(); }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }

 private:
  void wipe() noexcept { wipe_bytes(bytes_.data(), bytes_.size()); }
  std::array<std::uint8_t, size> bytes_{};
};

}  // namespace zephane::table
