#pragma once

// A value behind its own lock, with a "poisoned" mark: when a holder leaves
// by an exception, the value may be half changed, so every later holder is
// told. Once poisoned, a lock stays so.

#include <exception>
#include <mutex>
#include <utility>

namespace zephane {

template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Access to the value while the lock is held.
  class Lease {
   public:
    Lease(Lease&& other) noexcept
        : lock_(std::move(other.lock_)),
          owner_(std::exchange(other.owner_, nullptr)),
          uncaught_(other.uncaught_) {}
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    ~Lease() {
      if (owner_ != nullptr && std::uncaught_exceptions() > uncaught_) owner_->poisoned_ = true;
    }

    // True when an earlier holder left by an exception.
    bool poisoned() const { return owner_->poisoned_; }
    T& value() const { return owner_->value_; }
    T& operator*() const { return value(); }
    T* operator->() const { return &value(); }

   private:
    friend class Guarded;
    explicit Lease(Guarded& owner)
        : lock_(owner.mutex_), owner_(&owner), uncaught_(std::uncaught_exceptions()) {}

    std::unique_lock<std::mutex> lock_;
    Guarded* owner_;
    int uncaught_;
  };

  // Waits for the lock. Safe from any thread.
  Lease lock() { return Lease(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace zephane
