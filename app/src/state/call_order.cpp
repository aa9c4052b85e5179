#include "state/call_order.h"

#include <utility>

namespace zephane::app {

CallTurn::CallTurn(CallTurn&& other) noexcept
    : order_(std::exchange(other.order_, nullptr)), number_(other.number_) {}

void CallTurn::wait() {
  if (order_ != nullptr) order_->wait_for(number_);
}

void CallTurn::pass() noexcept {
  if (CallOrder* order = std::exchange(order_, nullptr)) order->pass(number_);
}

CallTurn CallOrder::take() {
  const std::lock_guard lock(mutex_);
  return CallTurn(*this, next_taken_++);
}

void CallOrder::wait_for(std::uint64_t number) {
  std::unique_lock lock(mutex_);
  moved_.wait(lock, [&] { return current_ == number; });
}

void CallOrder::pass(std::uint64_t number) noexcept {
  {
    const std::lock_guard lock(mutex_);
    if (number != current_) {
      passed_ahead_.insert(number);
      return;
    }
    ++current_;
    while (passed_ahead_.erase(current_) == 1) ++current_;
  }
  moved_.notify_all();
}

}  // namespace zephane::app
