/*
 * Works out which rectangle of the X screen counts as the primary monitor and caches it. Get calls
 * Read only when the cache is empty; Read gathers monitors by the best means RandR offers and lets
 * PrimaryArea choose among them. HandleEvent empties the cache on a RandR change, so it has to see
 * events before the next Get can give the new place.
 */
#include "platform/x11/primary_monitor.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/x_connection.h"

namespace platform::x11 {

PrimaryMonitor::PrimaryMonitor(const XConnection& x) : x_(x) {
  int errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(x_.display(), &eventBase_, &errorBase) ||
      !XRRQueryVersion(x_.display(), &major, &minor)) {
    // The value -1 marks RandR as absent: HandleEvent then ignores every event, and Read skips
    // both of its queries.
    eventBase_ = -1;
    return;
  }
  monitors_ = major > 1 || (major == 1 && minor >= 5);
  XRRSelectInput(x_.display(), x_.root(),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
}

Rect PrimaryMonitor::Get() {
  if (!cached_) cached_ = Read();
  return *cached_;
}

bool PrimaryMonitor::HandleEvent(XEvent& event) {
  if (eventBase_ < 0) return false;
  if (event.type == eventBase_ + RRScreenChangeNotify) {
    // Xlib keeps its own copy of the screen size, which DisplayWidth and DisplayHeight return;
    // this call brings it up to date.
    XRRUpdateConfiguration(&event);
  } else if (event.type != eventBase_ + RRNotify) {
    return false;
  }
  cached_.reset();
  return true;
}

namespace {

// Rectangles that do not overlap give a result with crossed or touching edges, which Empty
// detects.
Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool Empty(const Rect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

}  // namespace

// On a screen 1920 wide, a primary monitor spanning 1920 to 3840 is cut to 1920..1920, which is
// empty, so the second loop looks for another monitor.
Rect PrimaryArea(const std::vector<Monitor>& monitors, const Rect& screen) {
  for (const Monitor& m : monitors)
    if (m.primary && !Empty(Intersection(m.rect, screen))) return Intersection(m.rect, screen);
  for (const Monitor& m : monitors)
    if (!Empty(Intersection(m.rect, screen))) return Intersection(m.rect, screen);
  return screen;
}

Rect PrimaryMonitor::Read() const {
  Display* d = x_.display();
  std::vector<Monitor> found;
  if (monitors_) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, x_.root(), True, &count);
    for (int i = 0; i < count; ++i)
      found.push_back(
          {Rect::OfSize(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height),
           monitors[i].primary != 0});
    if (monitors != nullptr) XRRFreeMonitors(monitors);
  } else if (eventBase_ >= 0) {
    if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, x_.root())) {
      // With no primary output, or one that drives no CRTC, the list stays empty and PrimaryArea
      // returns the whole screen.
      const RROutput output = XRRGetOutputPrimary(d, x_.root());
      if (XRROutputInfo* out = output != 0 ? XRRGetOutputInfo(d, res, output) : nullptr) {
        if (out->crtc != 0)
          if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, res, out->crtc)) {
            found.push_back({Rect::OfSize(crtc->x, crtc->y, static_cast<int>(crtc->width),
                                          static_cast<int>(crtc->height)),
                             true});
            XRRFreeCrtcInfo(crtc);
          }
        XRRFreeOutputInfo(out);
      }
      XRRFreeScreenResources(res);
    }
  }
  Window root;
  int x, y;
  unsigned width = 0, height = 0, border, depth;
  // Asks the server for the root's size, so the result does not depend on Xlib's stored copy.
  XGetGeometry(d, x_.root(), &root, &x, &y, &width, &height, &border, &depth);
  return PrimaryArea(found, Rect::OfSize(0, 0, static_cast<int>(width), static_cast<int>(height)));
}

}  // namespace platform::x11
