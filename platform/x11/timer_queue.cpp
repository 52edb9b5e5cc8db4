/*
 * Holds periodic timers and one-shot tasks by deadline. The event loop sleeps for
 * MillisecondsToNext, then calls FireDue, which ticks due timers before running due tasks.
 */
#include "platform/x11/timer_queue.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace platform::x11 {

// Starting a running timer again replaces its entry, so its wait begins afresh.
void TimerQueue::Start(Timer& timer, int intervalMs) {
  const Clock::duration interval = std::chrono::milliseconds(std::max(intervalMs, 0));
  timers_[&timer] = {Clock::now() + interval, interval};
}

void TimerQueue::Stop(Timer& timer) { timers_.erase(&timer); }

void TimerQueue::After(Clock::duration delay, std::function<void()> task) {
  tasks_.push_back({Clock::now() + delay, std::move(task)});
}

int TimerQueue::MillisecondsToNext() const {
  if (timers_.empty() && tasks_.empty()) return -1;
  Clock::time_point next = Clock::time_point::max();
  for (const auto& [timer, entry] : timers_) next = std::min(next, entry.deadline);
  for (const Task& task : tasks_) next = std::min(next, task.deadline);
  const auto left = next - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up: waking a fraction early would only mean another poll.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // Capped, since a far deadline could wrap negative, which poll takes as no timeout.
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

void TimerQueue::FireDue() {
  const Clock::time_point now = Clock::now();
  std::vector<Timer*> due;
  for (auto& [timer, entry] : timers_) {
    if (entry.deadline > now) continue;
    due.push_back(timer);
    // Counted from now, so missed periods are dropped: a 100 ms timer due at 100 but served at 350
    // is next due at 450.
    entry.deadline = now + entry.interval;
  }
  // A tick may stop or start timers (its own included): each still running one fires.
  for (Timer* timer : due)
    if (timers_.contains(timer)) timer->NativeTick();
  // Due tasks leave the queue before any runs, so a task may itself call After.
  std::vector<Task> ready;
  std::erase_if(tasks_, [&](Task& task) {
    if (task.deadline > now) return false;
    ready.push_back(std::move(task));
    return true;
  });
  for (Task& task : ready) task.run();
}

}  // namespace platform::x11
