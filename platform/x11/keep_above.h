// Keeps our unmanaged windows above every window that the window manager manages. X has
// no "always on top" for override-redirect windows, so we watch the root's stacking and
// raise ours again when a managed (not override-redirect) window lies above them. Never
// over another override-redirect window: two lines would raise over each other for ever,
// and menus and tooltips are override-redirect too.
#pragma once

#include <X11/Xlib.h>

#include <unordered_map>
#include <vector>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

class KeepAbove {
 public:
  explicit KeepAbove(const XConnection& x) : x_(x) {}

  // Our top-level windows; a window of ours never makes another of ours be raised.
  void AddOurs(Window w);
  void RemoveOurs(Window w);
  // Whether `w` (one of ours, mapped) is to be kept above; kept windows are raised in the
  // order they were first kept, so the later ones (the bubble) end on top.
  void Keep(Window w, bool keep);

  // A SubstructureNotify event of the root.
  void RootEvent(const XEvent& event);
  // After a batch of events: raises ours when a managed window now lies above them.
  void Check();

 private:
  struct Info {
    bool overrideRedirect = false;
    bool inputOnly = false;
    bool mapped = false;
  };
  bool Covers(Window w);  // a mapped, visible, managed window
  bool Ours(Window w) const;

  const XConnection& x_;
  std::vector<Window> ours_;
  std::vector<Window> kept_;
  std::unordered_map<Window, Rect> ourGeometry_;
  std::unordered_map<Window, Info> others_;  // top-level windows of other clients, as known
  bool dirty_ = false;
};

}  // namespace platform::x11
