// The managed, invisible application window: 1 x 1 with empty input and bounding shapes
// (under XWayland a bounding shape of one fully transparent pixel),
// it carries the program's one taskbar entry, its title and the window manager's focus,
// and the line form gets the keys that reach it (much as the classic Windows
// application window does for its forms). A frame that a manager draws round it whatever
// its hints say is moved off the screen, and herbstluftwm is told to draw none. The line
// and the bubble themselves are not managed, so that no window manager can move, resize or
// tile them.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <functional>
#include <string_view>

#include "platform/x11/herbstluftwm_decoration.h"

namespace platform::x11 {

class XConnection;
class TimerQueue;

class ApplicationWindow {
 public:
  ApplicationWindow(const XConnection& x, TimerQueue& timers);
  ~ApplicationWindow();
  ApplicationWindow(const ApplicationWindow&) = delete;
  ApplicationWindow& operator=(const ApplicationWindow&) = delete;

  Window id() const { return window_; }
  void SetTitle(std::string_view utf8);
  void Map();
  void Unmap();
  // Takes the keyboard focus at `time` (a user's event) and asks the window manager to
  // make the window active; once mapped when it is not yet.
  void Activate(Time time);
  bool Hidden() const { return hidden_; }
  bool Viewable() const { return viewable_; }
  // We keep it mapped, but the window manager has unmapped it since it was viewable
  // (herbstluftwm on another tag): X gives it no focus until the manager maps it again.
  bool UnmappedByManager() const { return mapped_ && !viewable_ && wasViewable_; }
  // The X server's time now; CurrentTime when the window is gone.
  Time ServerTime() const;
  // The window was destroyed by another client; no request goes to it any more.
  void Lost() { window_ = 0; }

  // Returns true when the event was the application window's.
  bool HandleEvent(const XEvent& event);

  std::function<void()> OnCloseRequested;
  // The window manager minimised (true) or restored (false) the program.
  std::function<void(bool hidden)> OnHiddenChanged;

 private:
  void StateChanged();
  void MoveFrameOffScreen();
  void FocusNow(Time time);
  void MapAgainIfLost(int delayMs);
  bool ManagerHoldsIt() const;  // WM_STATE is Normal or Iconic

  const XConnection& x_;
  TimerQueue& timers_;
  HerbstluftwmDecoration herbstluftwm_;
  Window window_;
  bool mapped_ = false;
  bool viewable_ = false;
  bool wasViewable_ = false;  // since our last map request
  bool hidden_ = false;
  bool focusWanted_ = false;
  bool mapAgainPending_ = false;
  Time focusTime_ = CurrentTime;
  // The frame extents (left, right, top, bottom) that the window last moved away for.
  std::array<long, 4> movedFor_{};
};

}  // namespace platform::x11
