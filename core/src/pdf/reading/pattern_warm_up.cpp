#include "pdf/reading/pattern_warm_up.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "pdf/usable_processors.h"
#include "zephane/detect/detect.h"

namespace zephane::pdf {

namespace {

// The longest pattern takes about a fifth of the whole compile: more threads gain nothing.
constexpr std::size_t most_warm_up_threads = 4;

// Once every pattern is taken, later documents start no thread: theirs are compiled.
std::atomic<bool> every_pattern_taken{false};

}  // namespace

PatternWarmUp::PatternWarmUp() {
  const std::size_t processors = usable_processors();
  if (processors == 1 || every_pattern_taken) return;
  const std::size_t threads = std::min(processors - 1, most_warm_up_threads);
  try {
    for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The threads started so far do the work; the first searches the rest.
  }
}

PatternWarmUp::~PatternWarmUp() {
  stopping_ = true;
  for (std::thread& thread : threads_) thread.join();
}

void PatternWarmUp::work() {
  const std::span<const text::Regex* const> patterns = detect::fixed_rule_patterns();
  while (!stopping_) {
    const std::size_t k = next_++;
    if (k >= patterns.size()) {
      every_pattern_taken = true;
      return;
    }
    patterns[k]->prepare();
  }
}

}  // namespace zephane::pdf
