#include "platform/x11/xwayland.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

#include "platform/x11/window_property.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {

// XWayland 23.1 and later have an extension of that name; the earlier ones (Debian 12's
// 22.1) only name their outputs XWAYLAND0, XWAYLAND1 and so on.
bool RunsOnXWayland(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return true;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) return false;
  bool named = false;
  for (int i = 0; i < resources->noutput && !named; ++i) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
      named = std::strncmp(output->name, "XWAYLAND", 8) == 0;
      XRRFreeOutputInfo(output);
    }
  }
  XRRFreeScreenResources(resources);
  return named;
}

// The manager's check window (_NET_SUPPORTING_WM_CHECK) carries its name: "wlroots wm".
bool ManagerIsWlroots(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom name = XInternAtom(display, "_NET_WM_NAME", True);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
  if (check == None || name == None || utf8 == None) return false;
  const ForeseenErrors gone(display, ForeseenErrors::WindowGone);  // a manager that ended
  long window = 0;
  unsigned long count = 0;
  if (!ReadProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 32, &window, 1,
                    &count) ||
      count != 1)
    return false;
  static constexpr char Wlroots[] = "wlroots wm";
  char text[sizeof Wlroots] = {};
  if (!ReadProperty(display, static_cast<Window>(window), name, utf8, 8, text, sizeof text, &count))
    return false;
  return count == sizeof Wlroots - 1 && std::memcmp(text, Wlroots, count) == 0;
}

}  // namespace platform::x11
