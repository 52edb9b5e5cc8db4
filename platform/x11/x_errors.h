// X protocol errors, told apart. A request of ours can fail through another client's
// doing: a window of ours that it destroyed before our request reached the server
// (BadWindow, BadDrawable, and RENDER's BadPicture for text drawn on it), the focus asked
// for a window that it unmapped (BadMatch), a window of its own gone before we ask about
// it. Such requests are made inside a ForeseenErrors scope, and their errors are
// expected: the window's DestroyNotify or UnmapNotify follows, and the program acts on
// that. Any other error is unforeseen: a normal run says nothing of it either (an error
// leaves the connection intact), and GUIDELINE_X_ERRORS=1 prints each on stderr for
// developers.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace platform::x11 {

class ForeseenErrors {
 public:
  enum Kind {
    WindowGone,            // the window may have been destroyed
    WindowGoneOrUnmapped,  // ... or unmapped (a focus request)
  };
  // The requests made until the scope ends meet the errors of `kind` without a word.
  ForeseenErrors(Display* display, Kind kind);
  ~ForeseenErrors();
  ForeseenErrors(const ForeseenErrors&) = delete;
  ForeseenErrors& operator=(const ForeseenErrors&) = delete;

 private:
  Display* display_;
  std::size_t id_;
};

// Makes this the connection's error handler.
void HandleXErrors(Display* display);

}  // namespace platform::x11
