// The hint (tooltip): a small unmanaged window of ours in the system's tooltip colours
// (clInfoBk with clWindowText text and border), shown and hidden where the platform
// layer's hint rule says. Made at its first show; it never takes the focus or the pointer.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <string_view>

#include "platform/x11/window_host.h"

namespace platform::x11 {

class HintWindow {
 public:
  explicit HintWindow(WindowHost& backend) : backend_(backend) {}
  ~HintWindow();
  HintWindow(const HintWindow&) = delete;
  HintWindow& operator=(const HintWindow&) = delete;

  Window id() const { return window_; }
  bool Shown() const { return shown_; }
  // `text` with its top-left corner at root (x, y), moved left or up as far as it takes to
  // keep it on the primary monitor.
  void Show(std::string_view text, int x, int y);
  void Hide();
  void SetName(std::string_view utf8);

  void HandleEvent(const XEvent& event);
  void PaintIfDue();

 private:
  void Create();

  WindowHost& backend_;
  Window window_ = 0;
  GC gc_ = nullptr;
  std::string name_;  // the program's, carried from before the window is made
  std::string text_;
  int width_ = 1, height_ = 1;
  bool shown_ = false;
  bool viewable_ = false;
  bool paintPending_ = false;
};

}  // namespace platform::x11
