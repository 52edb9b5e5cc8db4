// The non-window components the program's forms hold: the timer and popup menus.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A periodic timer on the GUI thread (Interval in ms). Enabled starts and stops it;
// OnTimer runs from the event loop, never inside another handler.
class Timer {
 public:
  Timer(bool enabled, int intervalMs);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void SetEnabled(bool enabled);
  // A running timer starts its new interval at once.
  void SetInterval(int intervalMs);

  std::function<void()> OnTimer;

  void NativeTick();  // called by the backend when the interval has passed

 private:
  bool enabled_ = false;
  int interval_;
};

// A menu entry; the caption "-" makes it a separator. An entry with Items opens a submenu.
class MenuItem {
 public:
  explicit MenuItem(std::string caption) : Caption(std::move(caption)) {}
  bool IsSeparator() const { return Caption == "-"; }
  void Add(MenuItem& item) { Items.push_back(&item); }

  std::string Caption;
  std::vector<MenuItem*> Items;
  std::function<void()> OnClick;  // runs after the menu has closed
};

class PopupMenu {
 public:
  void Add(MenuItem& item) { Items.push_back(&item); }
  // Shows the menu at screen (x, y) and waits; the chosen item's OnClick runs after the
  // menu has closed. Nothing happens when the menu is dismissed.
  void Popup(int x, int y);

  std::vector<MenuItem*> Items;
};

}  // namespace platform
