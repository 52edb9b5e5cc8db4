// Windows, stacking, activation and the event loop of the simulated window system.
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <string>

#include "platform/application.h"

namespace platform::headless {

// Throws for an unknown handle, where Lookup records a problem instead.
const Window& HeadlessBackend::Get(NativeHandle window) const { return windows_.at(window); }

// Turns a call on a missing window into an entry for Problems(); the callers here then return
// without logging or changing anything.
Window* HeadlessBackend::Lookup(NativeHandle window, const char* operation) {
  auto it = windows_.find(window);
  if (it != windows_.end()) return &it->second;
  Problem(std::string(operation) + " on a window that does not exist");
  return nullptr;
}

void HeadlessBackend::Log(Call::Kind kind, NativeHandle window, Rect bounds, std::string text,
                          bool flag) {
  calls_.push_back(Call{kind, window, bounds, std::move(text), flag});
}

// The entry carries the application's title, and only a visible main window has one.
std::vector<std::string> HeadlessBackend::TaskbarEntries() const {
  std::vector<std::string> entries;
  for (const auto& [handle, w] : windows_)
    if (w.mainForm && w.visible) entries.push_back(title_);
  return entries;
}

// ---- windows ----

NativeHandle HeadlessBackend::CreateNativeWindow(Form& form, const WindowParams& params) {
  Window w;
  w.handle = nextHandle_++;
  w.form = &form;
  w.bounds = params.bounds;
  w.exStyle = params.exStyle;
  w.mainForm = params.mainForm;
  w.topmost = params.stayOnTop;
  w.echoes.Reported(w.bounds);
  // Stored before Raise, which reads the window's topmost flag from the map.
  windows_[w.handle] = w;
  zOrder_.push_back(w.handle);
  Raise(w.handle);
  Log(Call::Kind::CreateWindow, w.handle, w.bounds);
  return w.handle;
}

void HeadlessBackend::DestroyNativeWindow(NativeHandle window) {
  Window* w = Lookup(window, "DestroyWindow");
  if (w == nullptr) return;
  // A region set on a window belongs to the system and goes with it, so Problems() must not report
  // it as left over.
  if (w->region != 0) regions_[w->region].owner = RegionRecord::Owner::Deleted;
  if (underPointer_ == window) underPointer_ = 0;
  std::erase_if(notices_, [window](const Notice& n) { return n.window == window; });
  std::erase(zOrder_, window);
  windows_.erase(window);
  Log(Call::Kind::DestroyWindow, window);
  // Last, because it can call into the program, which must then find the window already gone.
  if (active_ == window) SetActive(0);
}

void HeadlessBackend::SetBounds(NativeHandle window, const Rect& bounds) {
  Window* w = Lookup(window, "SetBounds");
  if (w == nullptr) return;
  // A scripted window manager may place the window elsewhere than asked; the window takes that
  // place.
  const Rect placed = windowManager_ ? windowManager_(window, bounds) : bounds;
  const bool resized = placed.Width() != w->Width() || placed.Height() != w->Height();
  w->bounds = placed;
  if (resized) w->needsPaint = true;
  // The tracker gets the bounds asked for, the notice those that came of it. Asked for left 10 and
  // placed at 30, the window queues a notice with 30, and DeliverNotices lets the tracker judge
  // whether that is a foreign move.
  w->echoes.Requested(bounds);
  notices_.push_back({window, placed});
  Log(Call::Kind::SetBounds, window, bounds);
}

void HeadlessBackend::Show(NativeHandle window) {
  Window* w = Lookup(window, "Show");
  if (w == nullptr) return;
  w->visible = true;
  w->needsPaint = true;
  Log(Call::Kind::Show, window);
  Raise(window);
  // A window with its input disabled is shown and raised but does not become active.
  if (w->inputEnabled) Activate(window);
}

void HeadlessBackend::Hide(NativeHandle window) {
  Window* w = Lookup(window, "Hide");
  if (w == nullptr) return;
  w->visible = false;
  // Activation goes to no window rather than to the next one. It comes before the log entry, so a
  // resulting Activated call stands before Hide in the log.
  if (active_ == window) SetActive(0);
  Log(Call::Kind::Hide, window);
}

void HeadlessBackend::SetTopmost(NativeHandle window, bool topmost) {
  Window* w = Lookup(window, "SetTopmost");
  if (w == nullptr) return;
  w->topmost = topmost;
  // Must follow the change of the flag, which decides the band. A window that loses topmost lands
  // at the top of the normal band.
  Raise(window);
  Log(Call::Kind::SetTopmost, window, {}, {}, topmost);
}

void HeadlessBackend::SetInputEnabled(NativeHandle window, bool enabled) {
  Window* w = Lookup(window, "SetInputEnabled");
  if (w == nullptr) return;
  w->inputEnabled = enabled;
  if (!enabled && active_ == window) SetActive(0);
  Log(Call::Kind::SetInputEnabled, window, {}, {}, enabled);
}

void HeadlessBackend::Invalidate(NativeHandle window) {
  if (Window* w = Lookup(window, "Invalidate")) w->needsPaint = true;
}

void HeadlessBackend::LabelChanged(NativeHandle window, const Label& label) {
  Window* w = Lookup(window, "LabelChanged");
  if (w == nullptr) return;
  w->needsPaint = true;
  Log(Call::Kind::LabelChanged, window, {}, label.Caption());
}

bool HeadlessBackend::HasFocus(NativeHandle window) { return active_ != 0 && active_ == window; }

void HeadlessBackend::SetFocus(NativeHandle window) {
  Window* w = Lookup(window, "SetFocus");
  if (w == nullptr) return;
  // The flag in the log tells whether the focus was granted; a refused request is logged too.
  Log(Call::Kind::SetFocus, window, {}, {}, w->inputEnabled);
  if (!w->inputEnabled) {
    ++refusedFocus_;
    return;
  }
  Activate(window);
}

void HeadlessBackend::SetApplicationTitle(std::string_view title) {
  title_ = title;
  Log(Call::Kind::SetTitle, 0, {}, title_);
}

void HeadlessBackend::ShowHint(NativeHandle window, std::string_view text, int x, int y) {
  hint_ = HintShown{std::string(text), {x, y}};
  Log(Call::Kind::ShowHint, window, Rect::OfSize(x, y, 0, 0), hint_->text);
}

void HeadlessBackend::HideHint() {
  hint_.reset();
  Log(Call::Kind::HideHint, 0);
}

void HeadlessBackend::ActivateOtherApplication() { SetActive(0); }

// The program hears when the activation comes to one of its windows or leaves them all.
void HeadlessBackend::SetActive(NativeHandle window) {
  active_ = window;
  const bool ours = window != 0;
  // A change between two of the program's windows is silent: from window 1 to 2 nothing is
  // reported, from 2 to 0 the program hears false.
  if (ours == programActive_) return;
  programActive_ = ours;
  Log(Call::Kind::Activated, window, {}, {}, ours);
  Application.NativeActivated(ours);
}

// Within its band (topmost windows above all others), a raised window goes to the top.
void HeadlessBackend::Raise(NativeHandle window) {
  // The front of the list is the top. With topmost T1, T2 and normal A, B, raising B gives T1, T2,
  // B, A, and raising T2 gives T2, T1, A, B.
  std::erase(zOrder_, window);
  const bool topmost = windows_.at(window).topmost;
  auto pos = zOrder_.begin();
  if (!topmost)
    pos = std::find_if(zOrder_.begin(), zOrder_.end(),
                       [this](NativeHandle h) { return !windows_.at(h).topmost; });
  zOrder_.insert(pos, window);
}

// Activation brings the window to the top of its band, as on the real systems.
void HeadlessBackend::Activate(NativeHandle window) {
  SetActive(window);
  Raise(window);
}

// ---- event loop ----

void HeadlessBackend::Run() {
  if (running_) {
    Problem("Run was called inside the running event loop");
    return;
  }
  running_ = true;
  quit_ = false;
  // Settles the notices and paints left from start-up, so the session begins with an up-to-date
  // screen.
  Idle();
  if (session_) {
    // Taken out before it runs, so a session serves one Run and a later Run needs a new one.
    auto session = std::move(session_);
    session_ = nullptr;
    session();
  } else {
    Problem("Run was called without a session");
  }
  if (!quit_) Problem("the session ended while the program was still running");
  running_ = false;
}

// After a quit the remaining steps of a session are skipped silently; only a step outside the loop
// is a problem.
bool HeadlessBackend::Driving(const char* what) {
  if (running_ && !quit_) return true;
  if (!running_) Problem(std::string(what) + " outside the event loop");
  return false;
}

// What the loop does whenever it has no input to dispatch: deliver the window system's
// notices, then repaint what needs it.
void HeadlessBackend::Idle() {
  // Notices go first, so that what a form's move handler invalidates is repainted in the same
  // pass.
  DeliverNotices();
  for (auto& [handle, w] : windows_)
    if (w.visible && w.needsPaint) Paint(w);
}

// Each notice says where a window is now; only a move that is no answer to the
// program's own requests reaches its form, as a window system's own move.
void HeadlessBackend::DeliverNotices() {
  while (!notices_.empty()) {
    // Copied and removed before the form hears of it, as its handler may move a window and queue
    // another notice; the loop delivers that one too.
    const Notice notice = notices_.front();
    notices_.pop_front();
    auto it = windows_.find(notice.window);
    if (it == windows_.end()) continue;
    if (it->second.echoes.Reported(notice.bounds) != MoveEchoes::Report::ForeignMove) continue;
    Log(Call::Kind::SystemMoved, notice.window, notice.bounds);
    it->second.form->NativeMoved(notice.bounds.Left, notice.bounds.Top);
  }
}

void HeadlessBackend::StartTimer(Timer& timer, int intervalMs) {
  // Keyed by the timer's address, so starting a running timer replaces its entry, with a new due
  // time and a new place among equals.
  timers_[&timer] = TimerEntry{now_ + intervalMs, intervalMs, timerStarts_++};
}

void HeadlessBackend::StopTimer(Timer& timer) { timers_.erase(&timer); }

void HeadlessBackend::AdvanceTime(int ms) {
  if (!Driving("AdvanceTime")) return;
  const int until = now_ + ms;
  while (!quit_) {
    // Searched afresh each round, because a tick may start or stop timers. Timers due at the same
    // moment tick in the order they were started.
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
      return a.second.due != b.second.due ? a.second.due < b.second.due
                                          : a.second.order < b.second.order;
    });
    if (next == timers_.end() || next->second.due > until) break;
    Timer* timer = next->first;
    // The clock stands at the due time during the tick, so a timer started by the handler counts
    // from there. With an interval of 500 from time 0, advancing 1200 ticks at 500 and 1000,
    // leaves 1500 due and ends at 1200.
    now_ = next->second.due;
    // Set before the tick, since the handler may stop this timer and so erase the entry. The
    // minimum of 1 keeps an interval of 0 from ticking forever at one moment.
    next->second.due += std::max(next->second.interval, 1);
    Log(Call::Kind::TimerTick, 0);
    timer->NativeTick();
    Idle();
  }
  // Keeps the clock from running backwards when a handler has already advanced it further.
  now_ = std::max(now_, until);
}

// Adds what is left over at the moment of the call to a copy of the recorded problems, so asking
// twice doubles nothing. Meant for the end of a run: earlier, answers and choices still waiting
// for their turn count as unused.
std::vector<std::string> HeadlessBackend::Problems() const {
  std::vector<std::string> all = problems_;
  for (const auto& [handle, r] : regions_)
    if (r.owner == RegionRecord::Owner::Caller)
      all.push_back("region " + std::to_string(handle) + " was never deleted");
  if (user32_.References() > 0)
    all.push_back("user32.dll is still loaded " + std::to_string(user32_.References()) +
                  " time(s)");
  if (user32_.CallsAfterFree() > 0)
    all.emplace_back("SetLayeredWindowAttributes called after FreeLibrary");
  if (!answers_.empty())
    all.push_back(std::to_string(answers_.size()) + " scripted prompt answer(s) unused");
  if (!menuChoices_.empty())
    all.push_back(std::to_string(menuChoices_.size()) + " scripted menu choice(s) unused");
  return all;
}

}  // namespace platform::headless
