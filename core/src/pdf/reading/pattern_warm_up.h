#pragma once

// The fixed rules' patterns compiled on a few threads of their own while a document's
// first pages are read, so that the search of its first page does not compile them one
// after another. With a single processor nothing starts: each pattern is then compiled
// on its first search, and one a text never reaches is never compiled.

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace zephane::pdf {

class PatternWarmUp {
 public:
  PatternWarmUp();
  // Waits for the patterns under way; those not started are left to their first search.
  ~PatternWarmUp();

  PatternWarmUp(const PatternWarmUp&) = delete;
  PatternWarmUp& operator=(const PatternWarmUp&) = delete;

 private:
  void work();

  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;  // last, so that they start after what they use
};

}  // namespace zephane::pdf
