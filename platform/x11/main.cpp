// The Linux program on X11: one Xlib connection, the platform layer on it, then the
// program's own main.
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/program.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x_errors.h"

namespace {

// The connection is gone (the server ended, or a client killed ours with xkill): one line
// and status 1. _exit, because nothing may touch the dead connection on the way out.
int ConnectionLost(Display*) {
  static const char message[] = "guideline: lost the connection to the X display\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("guideline: cannot open the X display; set DISPLAY\n", stderr);
    return 1;
  }
  // A write to a dead server's socket must fail rather than kill us with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(ConnectionLost);
  // Protocol errors: those that another client's doing can cause are expected where they
  // can arise; GUIDELINE_X_ERRORS=1 prints the others (x_errors.h).
  platform::x11::HandleXErrors(display);

  platform::x11::X11Backend backend(display);
  return platform::ProgramMain(
      backend, platform::CommandLine::Split(std::vector<std::string>(argv + 1, argv + argc)));
}
