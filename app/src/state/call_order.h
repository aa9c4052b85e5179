#pragma once

// The order in which the calls reach the shared state. Each call takes a turn when it
// arrives; a command run on a worker waits for every earlier turn to pass before it reads
// or changes the state, and passes its own once it no longer needs to come before the
// later calls: at its end, or, for a long task, once it holds what it reads.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace zephane::app {

class CallOrder;

class CallTurn {
 public:
  // A turn that waits for nothing and that nothing waits for.
  CallTurn() = default;
  CallTurn(CallTurn&& other) noexcept;
  CallTurn& operator=(CallTurn&&) = delete;
  CallTurn(const CallTurn&) = delete;
  CallTurn& operator=(const CallTurn&) = delete;
  ~CallTurn() { pass(); }

  // Returns once every turn taken before this one has passed.
  void wait();
  // Lets the later turns go; again, it does nothing. A turn dropped unused passes too.
  void pass() noexcept;

 private:
  friend class CallOrder;
  CallTurn(CallOrder& order, std::uint64_t number) : order_(&order), number_(number) {}

  CallOrder* order_ = nullptr;
  std::uint64_t number_ = 0;
};

class CallOrder {
 public:
  CallOrder() = default;
  CallOrder(const CallOrder&) = delete;
  CallOrder& operator=(const CallOrder&) = delete;

  // The next turn, in the order of the calls to take().
  CallTurn take();

 private:
  friend class CallTurn;
  void wait_for(std::uint64_t number);
  void pass(std::uint64_t number) noexcept;

  std::mutex mutex_;
  std::condition_variable moved_;
  std::uint64_t next_taken_ = 0;
  std::uint64_t current_ = 0;             // the turn that goes now
  std::set<std::uint64_t> passed_ahead_;  // later turns that passed before theirs came
};

}  // namespace zephane::app
