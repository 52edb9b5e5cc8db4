/*
 * Finds the primary monitor's rectangle and caches it until the screen changes. The constructor
 * picks the means by RandR version and subscribes to change notices; HandleEvent drops the cache
 * on such a notice, and the next Get reads again. It therefore needs to see the events, or Get
 * keeps returning the old rectangle.
 */
#include "platform/x11/primary_monitor.h"

#include <X11/extensions/Xrandr.h>

#include "platform/x11/x_connection.h"

namespace platform::x11 {

PrimaryMonitor::PrimaryMonitor(const XConnection& x) : x_(x) {
  int errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(x_.display(), &eventBase_, &errorBase) ||
      !XRRQueryVersion(x_.display(), &major, &minor)) {
    // The extension query may already have filled this in; -1 turns off both HandleEvent and the
    // RandR path in Read.
    eventBase_ = -1;
    return;
  }
  // 1.4 gives false, 1.5 and 2.0 give true.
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
    // Xlib keeps its own copy of the screen's size, which changes only when it is handed this
    // event.
    XRRUpdateConfiguration(&event);
  } else if (event.type != eventBase_ + RRNotify) {
    return false;
  }
  cached_.reset();
  return true;
}

// Tries one RandR way, chosen by version, and falls through to the root window's geometry when no
// primary is set.
Rect PrimaryMonitor::Read() const {
  Display* d = x_.display();
  if (monitors_) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, x_.root(), True, &count);
    std::optional<Rect> primary;
    for (int i = 0; i < count; ++i)
      if (monitors[i].primary)
        primary = Rect::OfSize(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
    if (monitors != nullptr) XRRFreeMonitors(monitors);
    if (primary) return *primary;
  } else if (eventBase_ >= 0) {
    std::optional<Rect> primary;
    if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, x_.root())) {
      const RROutput output = XRRGetOutputPrimary(d, x_.root());
      if (XRROutputInfo* out = output != 0 ? XRRGetOutputInfo(d, res, output) : nullptr) {
        // An output without a CRTC is switched off and has no place on the screen.
        if (out->crtc != 0)
          if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, res, out->crtc)) {
            primary = Rect::OfSize(crtc->x, crtc->y, static_cast<int>(crtc->width),
                                   static_cast<int>(crtc->height));
            XRRFreeCrtcInfo(crtc);
          }
        XRRFreeOutputInfo(out);
      }
      XRRFreeScreenResources(res);
    }
    if (primary) return *primary;
  }
  Window root;
  int x, y;
  unsigned width = 0, height = 0, border, depth;
  XGetGeometry(d, x_.root(), &root, &x, &y, &width, &height, &border, &depth);
  return Rect::OfSize(0, 0, static_cast<int>(width), static_cast<int>(height));
}

}  // namespace platform::x11
