#include "platform/x11/xwayland.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>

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

}  // namespace platform::x11
