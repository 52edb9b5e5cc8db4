// The platform's periodic timers on the monotonic clock. The event loop sleeps until the
// earliest deadline and fires what is due; a timer never fires before its interval has
// passed, and with no timer running the loop sleeps until an X event comes.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "platform/controls.h"

namespace platform::x11 {

class TimerQueue {
 public:
  using Clock = std::chrono::steady_clock;

  void Start(Timer& timer, int intervalMs);
  void Stop(Timer& timer);
  // Runs `task` once, from the event loop, when `delay` has passed.
  void After(Clock::duration delay, std::function<void()> task);
  // The poll() timeout until the earliest deadline, rounded up to whole milliseconds;
  // -1 with no timer running.
  int MillisecondsToNext() const;
  // Ticks every timer whose deadline has passed, once, and sets its next deadline.
  void FireDue();

 private:
  struct Entry {
    Clock::time_point deadline;
    Clock::duration interval;
  };
  struct Task {
    Clock::time_point deadline;
    std::function<void()> run;
  };
  std::map<Timer*, Entry> timers_;
  std::vector<Task> tasks_;
};

}  // namespace platform::x11
