// The X11 backend's timers on the monotonic clock: a tick never comes before its interval
// has passed, however the event loop's poll() rounds its timeout, and stopping or
// restarting from a tick takes effect at once.
#include "platform/x11/timer_queue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <vector>

#include "platform/application.h"
#include "platform/headless/headless_backend.h"

namespace platform::x11 {
namespace {

using Clock = TimerQueue::Clock;

// The loop of X11Backend::Run without an X connection: sleep until the next deadline,
// fire what is due.
void RunFor(TimerQueue& queue, Clock::duration span) {
  const Clock::time_point end = Clock::now() + span;
  while (Clock::now() < end) {
    const int wait = queue.MillisecondsToNext();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    poll(nullptr, 0, wait < 0 ? static_cast<int>(left) : std::min<int>(wait, left));
    queue.FireDue();
  }
}

class TimerQueueTest : public ::testing::Test {
 protected:
  // The platform's Timer needs an attached backend to be enabled; the queue under test
  // is driven directly beside it.
  TimerQueueTest() { Attach(system, {}); }
  ~TimerQueueTest() override { Detach(); }

  headless::HeadlessBackend system;
  TimerQueue queue;
};

TEST_F(TimerQueueTest, TicksComeNoEarlierThanTheirIntervalAndKeepTheirPeriod) {
  for (const int interval : {1, 7, 30}) {
    SCOPED_TRACE(interval);
    Timer timer(true, interval);
    std::vector<Clock::time_point> ticks;
    timer.OnTimer = [&] { ticks.push_back(Clock::now()); };
    const Clock::time_point start = Clock::now();
    queue.Start(timer, interval);
    RunFor(queue, std::chrono::milliseconds(interval * 5 + 5));
    queue.Stop(timer);
    ASSERT_GE(ticks.size(), 3u);
    Clock::time_point previous = start;
    for (const Clock::time_point tick : ticks) {
      EXPECT_GE(tick - previous, std::chrono::milliseconds(interval));
      previous = tick;
    }
  }
}

TEST_F(TimerQueueTest, NothingWaitsWithoutATimerAndAStoppedOneNeverTicks) {
  EXPECT_EQ(queue.MillisecondsToNext(), -1);  // the loop sleeps until an X event
  Timer timer(true, 5);
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    queue.Stop(timer);  // a one-shot timer stops itself in its tick
  };
  queue.Start(timer, 5);
  EXPECT_GT(queue.MillisecondsToNext(), 0);
  RunFor(queue, std::chrono::milliseconds(40));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(queue.MillisecondsToNext(), -1);
}

TEST_F(TimerQueueTest, ATaskRunsOnceAfterItsDelay) {
  std::vector<Clock::duration> ran;
  const Clock::time_point start = Clock::now();
  queue.After(std::chrono::milliseconds(12), [&] { ran.push_back(Clock::now() - start); });
  RunFor(queue, std::chrono::milliseconds(40));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_GE(ran[0], std::chrono::milliseconds(12));
  EXPECT_EQ(queue.MillisecondsToNext(), -1);
}

}  // namespace
}  // namespace platform::x11
