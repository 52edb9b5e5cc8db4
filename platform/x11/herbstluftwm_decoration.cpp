#include "platform/x11/herbstluftwm_decoration.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>

#include "platform/x11/window_property.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {

HerbstluftwmDecoration::~HerbstluftwmDecoration() {
  if (command_ != 0) XDestroyWindow(x_.display(), command_);
}

void HerbstluftwmDecoration::TurnOff(Window client) {
  const Window running = Herbstluftwm();
  // A herbstluftwm that ended (killed, or replaced by a new one) never answers the command
  // sent to it: its window would stay, and hold back every command after it.
  if (command_ != 0 && running != sentTo_) {
    XDestroyWindow(x_.display(), command_);
    command_ = 0;
    again_ = false;
  }
  if (running == 0) return;
  client_ = client;
  if (command_ != 0) {
    again_ = true;
    return;
  }
  sentTo_ = running;
  Send();
}

// herbstluftwm names the window it tells its hooks on in the root's __HERBST_HOOK_WIN_ID
// (of type ATOM), as herbstclient looks for it, and deletes it as it ends. It sets that
// before it takes in the windows already there; its name on the EWMH check window only
// after, and that name is the user's to change (its `wmname` setting).
Window HerbstluftwmDecoration::Herbstluftwm() const {
  Display* d = x_.display();
  const Atom hook = XInternAtom(d, "__HERBST_HOOK_WIN_ID", True);
  if (hook == None) return 0;
  long window = 0;
  unsigned long count = 0;
  if (!ReadProperty(d, x_.root(), hook, XA_ATOM, 32, &window, 1, &count) || count != 1) return 0;
  // Left behind by a herbstluftwm that was killed: its window went with it.
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  XWindowAttributes attributes;
  return XGetWindowAttributes(d, static_cast<Window>(window), &attributes) != 0
             ? static_cast<Window>(window)
             : 0;
}

// herbstluftwm takes a command from a window of class HERBST_IPC_CLASS, and looks at the
// class only when it hears of the new window: the server is grabbed until the class is
// set, as herbstclient does. The command's words go in _HERBST_IPC_ARGS, UTF-8 and
// separated by a NUL; herbstluftwm runs them, deletes them and sets its exit status in
// _HERBST_IPC_EXIT_STATUS (0 done, else the error; its text is in _HERBST_IPC_ERROR).
// A client is clients.0x… with its window id in lower-case hex.
void HerbstluftwmDecoration::Send() {
  Display* d = x_.display();
  if (args_ == None) {
    args_ = XInternAtom(d, "_HERBST_IPC_ARGS", False);
    status_ = XInternAtom(d, "_HERBST_IPC_EXIT_STATUS", False);
  }
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  XGrabServer(d);
  command_ = XCreateWindow(d, x_.root(), -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
  XClassHint hint{const_cast<char*>("HERBST_IPC_CLASS"), const_cast<char*>("HERBST_IPC_CLASS")};
  XSetClassHint(d, command_, &hint);
  XUngrabServer(d);
  char path[64];
  std::snprintf(path, sizeof path, "clients.0x%lx.decorated", client_);
  std::string words = "set_attr";
  words += '\0';
  words += path;
  words += '\0';
  words += "false";
  XChangeProperty(d, command_, args_, x_.atom(A::UTF8_STRING), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(words.data()),
                  static_cast<int>(words.size()));
  XFlush(d);
}

bool HerbstluftwmDecoration::HandleEvent(const XEvent& e) {
  if (command_ == 0 || e.xany.window != command_) return false;
  if (e.type == PropertyNotify && e.xproperty.atom == status_ &&
      e.xproperty.state == PropertyNewValue) {
    XDestroyWindow(x_.display(), command_);
    command_ = 0;
    if (again_) {
      again_ = false;
      Send();
    }
  }
  return true;
}

}  // namespace platform::x11
