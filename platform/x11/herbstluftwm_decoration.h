// herbstluftwm draws its border and title round every client it manages, tiled or
// floating, whatever the client's hints say, and keeps part of a floating client on the
// monitor: round the invisible application window that is a small box near the top left.
// Only the client's `decorated` attribute (herbstluftwm 0.9.4 and later) turns them off,
// so the program sets it for its own window through herbstluftwm's command channel, the one
// herbstclient speaks: no process is started, and herbstclient need not be installed.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

class XConnection;

class HerbstluftwmDecoration {
 public:
  explicit HerbstluftwmDecoration(const XConnection& x) : x_(x) {}
  ~HerbstluftwmDecoration();
  HerbstluftwmDecoration(const HerbstluftwmDecoration&) = delete;
  HerbstluftwmDecoration& operator=(const HerbstluftwmDecoration&) = delete;

  // Where herbstluftwm runs, asks it to draw nothing round `client`, a window of ours that
  // it manages, named by its id: no other client and no setting of the user's is touched.
  // Where the command fails (an older herbstluftwm knows no such attribute) the decoration
  // stays, and nothing else changes.
  void TurnOff(Window client);
  // True where the event was the command window's; herbstluftwm's answer ends the command.
  bool HandleEvent(const XEvent& e);

 private:
  // The window that the running herbstluftwm names for its hooks, or 0 where none runs.
  Window Herbstluftwm() const;
  void Send();

  const XConnection& x_;
  Atom args_ = None;
  Atom status_ = None;
  Window client_ = 0;
  Window command_ = 0;  // while herbstluftwm has not answered
  Window sentTo_ = 0;   // the hooks' window of the herbstluftwm that the command went to
  bool again_ = false;  // asked again meanwhile: sent once the answer is in
};

}  // namespace platform::x11
