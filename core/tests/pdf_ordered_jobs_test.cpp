/*
 * Runs OrderedJobs with several thread counts, zero included, and checks what a caller can
 * observe. Each job is added as a pair: work that may finish out of turn, then a follow-up that
 * records its turn in a local vector. The tests then compare that record after a normal finish,
 * after a job that throws, and after destruction without a finish.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pdf/reading/ordered_jobs.h"

namespace zephane::pdf {
namespace {

// Job k works for a while that differs from its neighbours', so that later jobs often end
// first.
std::chrono::microseconds work_time(std::size_t k) {
  // As 7919 % 13 is 2, job 6 sleeps 12 * 150 = 1800 microseconds and job 7 only 150, so with
  // several threads job 7 can overtake it.
  return std::chrono::microseconds((k * 7919) % 13 * 150);
}

TEST(OrderedJobs, ThenRunsInTheOrderGivenOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  for (const std::size_t threads : {0, 1, 3, 8}) {
    SCOPED_TRACE(threads);
    std::vector<std::string> taken;
    bool elsewhere = false;
    {
      OrderedJobs jobs(threads);
      for (std::size_t round = 0; round < 2; ++round) {  // given again after a finish
        for (std::size_t k = 0; k < 40; ++k) {
          // Both lambdas hold the pointer, so the string outlives this iteration.
          const auto result = std::make_shared<std::string>();
          jobs.add(
              [result, k] {
                std::this_thread::sleep_for(work_time(k));
                *result = std::to_string(k);
              },
              [&, result] {
                // Neither this flag nor the vector has a lock; that relies on follow-ups running
                // on the calling thread.
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
                taken.push_back(*result);
              });
        }
        jobs.finish();
      }
    }
    ASSERT_EQ(taken.size(), 80u);
    for (std::size_t k = 0; k < 80; ++k) EXPECT_EQ(taken[k], std::to_string(k % 40));
    EXPECT_FALSE(elsewhere);
  }
}

TEST(OrderedJobs, AFailedJobThrowsAtItsTurn) {
  for (const std::size_t threads : {0, 3}) {
    SCOPED_TRACE(threads);
    std::vector<std::size_t> taken;
    bool thrown = false;
    // Both add and finish are inside the try, so the test accepts the exception from either.
    try {
      OrderedJobs jobs(threads);
      for (std::size_t k = 0; k < 30; ++k) {
        jobs.add(
            [k] {
              std::this_thread::sleep_for(work_time(k));
              if (k == 12) throw std::runtime_error("page 12");
            },
            [&taken, k] { taken.push_back(k); });
      }
      jobs.finish();
    } catch (const std::runtime_error& error) {
      thrown = std::string(error.what()) == "page 12";
    }
    EXPECT_TRUE(thrown);
    // Jobs 0 to 11 precede the failure, hence 12 entries; later jobs may have run, but their
    // follow-ups must not.
    ASSERT_EQ(taken.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(taken[k], k);
  }
}

TEST(OrderedJobs, JobsLeftWhenDestroyedAreDroppedOnceThoseUnderWayEnd) {
  const auto held = std::make_shared<int>(0);  // by every job
  int thens = 0;
  {
    OrderedJobs jobs(2);
    for (std::size_t k = 0; k < 3; ++k) {
      jobs.add([held] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); },
               [&thens] { ++thens; });
    }
  }
  EXPECT_EQ(thens, 0);
  // Each job's closure owns a copy, so the count returns to 1 only once all three closures are
  // destroyed.
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace zephane::pdf
