// Keeps our unmanaged windows above every window that the window manager manages. X has
// no "always on top" for override-redirect windows, so we raise ours again when a managed
// (not override-redirect) window lies above them. Never over another override-redirect
// window: two lines would raise over each other for ever, and menus and tooltips are
// override-redirect too.
//
// What wakes us: X tells each kept window when it becomes obscured (VisibilityNotify), so
// while every kept window is unobscured nothing another client does to other windows
// reaches us. Only while one is obscured by what we may not raise over (another line,
// a menu, the screen's edge), or while a compositor runs (X then calls every redirected
// window unobscured), do we watch the root's SubstructureNotify as well.
#pragma once

#include <X11/Xlib.h>

#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

class KeepAbove {
 public:
  // `rootMask`: the root's events the backend selects for itself.
  KeepAbove(const XConnection& x, long rootMask);

  // Our top-level windows; a window of ours never makes another of ours be raised.
  void AddOurs(Window w);
  void RemoveOurs(Window w);
  // Whether `w` (one of ours, mapped) is to be kept above; kept windows are raised in the
  // order they were first kept, so the later ones (the bubble) end on top.
  void Keep(Window w, bool keep);
  // Puts `w`, no longer kept, right under the managed window `owner`'s frame (the
  // application window, which the prompt is a dialog of, and then the prompt itself once it
  // holds the focus), else under the highest managed window, so that a window the manager
  // maps next (a prompt) comes above it: some managers (openbox) stack a new window right
  // above their highest one, which is under ours. The highest one may be a panel in a layer
  // above the prompt's (tint2's); the prompt's owner is in the prompt's layer.
  void Release(Window w, Window owner);
  // Whether a compositor runs.
  void SetCompositing(bool compositing);
  // The root's events that the backend wants for a while, besides `rootMask`.
  void SelectAlso(long mask);

  // An event of one of our own windows (VisibilityNotify, ConfigureNotify, MapNotify,
  // UnmapNotify; others are ignored).
  void OurEvent(const XEvent& event);
  // A SubstructureNotify event of the root.
  void RootEvent(const XEvent& event);
  // After a batch of events: raises ours when a managed window now lies above them, and
  // watches the root only while it has to.
  void Check();

 private:
  struct Info {
    bool overrideRedirect = false;
    bool inputOnly = false;
    bool mapped = false;
  };
  bool Covers(Window w);  // a mapped, visible, managed window
  bool Ours(Window w) const;
  bool Kept(Window w) const;
  bool MustWatchRoot() const;
  void WatchRoot(bool watch);
  void SelectRoot() const;

  const XConnection& x_;
  const long rootMask_;
  long also_ = 0;
  std::vector<Window> ours_;
  std::vector<Window> kept_;
  std::vector<Window> raised_;  // raised by us, their restack not yet seen
  std::unordered_map<Window, Rect> ourGeometry_;
  std::unordered_map<Window, int> visibility_;  // ours, as X last told; absent: not told
  std::unordered_map<Window, Info> others_;     // top-level windows of other clients, as known
  bool compositing_ = false;
  bool watching_ = false;
  bool dirty_ = false;
};

}  // namespace platform::x11
