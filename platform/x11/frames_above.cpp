/*
 * Keeps the top-level windows stacked above one owner window, each with its rectangle and whether
 * it is mapped. Follow fills the list from the root's stacking property, and RootEvent then
 * updates it from the data in the root's notices. A change of stacking is merely noted there, so
 * ReadIfRestacked has to follow the batch of events to take it in.
 */
#include "platform/x11/frames_above.h"

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/x11/top_level.h"
#include "platform/x11/window_property.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {
namespace {

// More clients than any desktop holds; the list runs bottom to top, so a longer one would
// lose the highest.
constexpr unsigned long MaxClients = 4096;

}  // namespace

void FramesAbove::Follow(Window owner) {
  owner_ = owner;
  Read();
}

void FramesAbove::Forget() {
  owner_ = 0;
  restacked_ = false;
  frames_.clear();
}

std::vector<Rect> FramesAbove::Where() const {
  std::vector<Rect> shown;
  for (const Frame& f : frames_)
    if (f.shown) shown.push_back(f.geometry);
  return shown;
}

bool FramesAbove::ReadIfRestacked() {
  if (!restacked_) return false;
  const std::vector<Rect> before = Where();
  Read();
  // Compares the shown rectangles in order, so a restack among hidden frames reports no change.
  return Where() != before;
}

// Clears the old frames first: a failed read, or an owner missing from the list, leaves none
// rather than stale ones.
void FramesAbove::Read() {
  restacked_ = false;
  frames_.clear();
  Display* d = x_.display();
  std::vector<long> clients(MaxClients);
  unsigned long count = 0;
  if (!ReadProperty(d, x_.root(), x_.atom(A::NET_CLIENT_LIST_STACKING), XA_WINDOW, 32,
                    clients.data(), clients.size(), &count))
    return;
  clients.resize(count);
  const auto owner = std::find(clients.begin(), clients.end(), static_cast<long>(owner_));
  if (owner == clients.end()) return;  // not managed (yet, or any more)
  // A listed client may be destroyed before the queries below reach the server; its attributes
  // then fail and it is skipped.
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  const Window ownerTop = TopLevel(d, owner_);
  // Bottom to top, so from A, owner, B, C this looks at B and C.
  for (auto at = owner + 1; at != clients.end(); ++at) {
    const Window top = TopLevel(d, static_cast<Window>(*at));
    XWindowAttributes a;
    // Clients can share a top-level window: it is entered once, and the owner's own is left out.
    if (top == 0 || top == ownerTop || Find(top) != nullptr || !XGetWindowAttributes(d, top, &a))
      continue;
    // X's width excludes the border: 300 with a border of 2 covers 304.
    frames_.push_back(
        {top, Rect::OfSize(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width),
         a.map_state == IsViewable});
  }
}

FramesAbove::Frame* FramesAbove::Find(Window w) {
  const auto found =
      std::find_if(frames_.begin(), frames_.end(), [w](const Frame& f) { return f.id == w; });
  return found == frames_.end() ? nullptr : &*found;
}

bool FramesAbove::RootEvent(const XEvent& e) {
  if (owner_ == 0) return false;
  const std::vector<Rect> before = Where();
  switch (e.type) {
    case PropertyNotify:
      if (e.xproperty.atom == x_.atom(A::NET_CLIENT_LIST_STACKING)) restacked_ = true;
      break;
    case ConfigureNotify:
      if (Frame* f = Find(e.xconfigure.window)) {
        const XConfigureEvent& c = e.xconfigure;
        f->geometry =
            Rect::OfSize(c.x, c.y, c.width + 2 * c.border_width, c.height + 2 * c.border_width);
      }
      break;
    case MapNotify:
      if (Frame* f = Find(e.xmap.window)) f->shown = true;
      break;
    case UnmapNotify:
      if (Frame* f = Find(e.xunmap.window)) f->shown = false;
      break;
    case DestroyNotify:
    case ReparentNotify: {  // no longer the root's child
      const Window w = e.type == DestroyNotify ? e.xdestroywindow.window : e.xreparent.window;
      std::erase_if(frames_, [w](const Frame& f) { return f.id == w; });
      break;
    }
    default:
      break;
  }
  return Where() != before;
}

}  // namespace platform::x11
