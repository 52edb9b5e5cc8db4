// The frame of the open prompt, followed while the line and the bubble are released. Some
// managers keep every override-redirect window above every managed one whatever we
// restack (mutter and metacity raise them over their highest managed window at each
// change of their stacking; kwin's compositor paints them above all it manages), so the
// prompt would lie under the line; the frame's rectangle is cut out of our windows'
// shapes instead.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

class PromptFrame {
 public:
  explicit PromptFrame(const XConnection& x) : x_(x) {}
  PromptFrame(const PromptFrame&) = delete;
  PromptFrame& operator=(const PromptFrame&) = delete;

  // Where the frame lies while it is shown (root coordinates, its border included).
  std::optional<Rect> Where() const;
  // The focus went to `focus`, another client's window: when it is a dialog of `owner`,
  // its frame (or itself, unframed) is followed from now on. True when Where() changed.
  bool Follow(Window focus, Window owner);
  // Stops following it.
  void Forget();
  // Whether `event` is the frame's (StructureNotify), also one that was on its way when it
  // was forgotten; true when Where() changed.
  bool Owns(const XEvent& event) const;
  bool HandleEvent(const XEvent& event);

 private:
  const XConnection& x_;
  Window frame_ = 0;
  Window forgotten_ = 0;  // the frame followed before, whose last events may still come
  Rect geometry_{};
  bool shown_ = false;
};

}  // namespace platform::x11
