/*
 * Checks a manual clock, whose waits end as the test advances it, and a steady clock that can run
 * scaled. In both, wait_for returns true when the time ran out and false when its WaitCancel was
 * woken. The manual tests call await_waiters before acting, so that the other thread is already
 * waiting.
 */
#include "tecore/util/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/thread/thread.hpp>

namespace TeCore::Util {
namespace {

using std::chrono::seconds;

TEST(ManualClock, WaitEndsOnlyWhenAdvancedPastItsDeadline) {
  ManualClock clock;
  std::atomic<int> result{-1};
  boost::thread waiter([&] {
    WaitCancel cancel;
    result = clock.wait_for(seconds(4), cancel) ? 1 : 0;
  });
  ASSERT_TRUE(clock.await_waiters(1));
  // Three of the four seconds leave the waiter in place; the next one reaches the deadline
  // exactly, which is enough to end the wait.
  clock.advance(seconds(3));
  EXPECT_EQ(clock.waiting(), 1u);
  clock.advance(seconds(1));
  waiter.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(clock.requested(), (std::vector<Clock::duration>{seconds(4)}));
}

TEST(ManualClock, WakeEndsTheWaitEarlyAndInterruptionEndsItWithAnException) {
  ManualClock clock;
  WaitCancel cancel;
  std::atomic<int> result{-1};
  boost::thread woken([&] { result = clock.wait_for(seconds(60), cancel) ? 1 : 0; });
  ASSERT_TRUE(clock.await_waiters(1));
  cancel.wake();
  woken.join();
  EXPECT_EQ(result, 0);

  std::atomic<bool> interrupted{false};
  boost::thread sleeper([&] {
    try {
      clock.wait_for(seconds(60));
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  ASSERT_TRUE(clock.await_waiters(1));
  sleeper.interrupt();
  sleeper.join();
  EXPECT_TRUE(interrupted);
  // A wait left by an exception must also take itself off the count.
  EXPECT_EQ(clock.waiting(), 0u);
}

TEST(SteadyClock, ScaledWaitRunsOutAndAPriorWakeReturnsAtOnce) {
  SteadyClock fast(0.001);
  WaitCancel cancel;
  EXPECT_TRUE(fast.wait_for(seconds(1), cancel));  // about a millisecond
  cancel.wake();
  // The wake came before this wait, so the cancel object has to remember it.
  EXPECT_FALSE(fast.wait_for(seconds(3600), cancel));
}

}  // namespace
}  // namespace TeCore::Util
