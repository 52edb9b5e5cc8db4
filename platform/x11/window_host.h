// What a window of ours needs from the backend that owns it: the connection, the primary
// monitor, the colours and the text; and what it tells the backend: the user's input, a
// move of its own under the pointer, a menu on its way. The windows know the backend only
// through this, so the include graph runs one way: backend, window, host.
#pragma once

#include <X11/Xlib.h>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;
class TextRenderer;

class WindowHost {
 public:
  virtual const XConnection& X() const = 0;
  // The rules' (0, 0) in X's root coordinates: the primary monitor's top-left corner.
  virtual Rect Primary() = 0;
  virtual bool Compositing() const = 0;
  virtual Rgb Resolve(const Color& c) const = 0;
  // The text of that height; its fonts open at the first use.
  virtual TextRenderer& Text(int pixelHeight) = 0;
  // A press, release or key of the user's at `time`.
  virtual void UserInput(Time time) = 0;
  // A click on the line: the program becomes the active one, with the click's time.
  virtual void ActivateByClick(Time time) = 0;
  // A key on a window of ours: it goes to the line.
  virtual void KeyPressed(XKeyEvent& event) = 0;
  // Before a move of ours of a window that holds the pointer (X's coordinates).
  virtual void CoverPointer(const Rect& from, const Rect& to) = 0;
  // The right button went down on a window with a menu, which opens on the release: the
  // helper that shows it starts now.
  virtual void PrepareDialogs() = 0;

 protected:
  ~WindowHost() = default;
};

}  // namespace platform::x11
