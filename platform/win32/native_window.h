// What the backend keeps for each native window of a form, and the window class whose
// procedure turns the window's messages into calls on that form, one message, one call.
#pragma once

#include <vector>

#include "platform/form.h"
#include "platform/types.h"

namespace platform::win32 {

struct WindowState {
  Form* form = nullptr;
  bool mainForm = false;
  // Above 0 while our own SetWindowPos runs: the WM_MOVE it sends is its echo.
  int ownMoves = 0;
  // Where the backend last put the native window, or last reported it moved to.
  Rect placed;
  bool moveReportPending = false;
  // The rules that only Wine needs keep their state here (wine_quirks.h). Our own
  // recent placements and when they were made (GetTickCount64): the window manager's
  // late answer to an earlier one can come after a later one, which is no user's move.
  struct Placement {
    Rect rect;
    unsigned long long at;
  };
  std::vector<Placement> recentPlacements{};
  // Until then (GetTickCount64) the window manager may still be taking the window that
  // was just shown.
  unsigned long long settledAt = 0;
  // Until then another program that takes the activation does so on the window
  // manager's choice, not the user's: the line takes it back.
  unsigned long long reclaimFocusUntil = 0;
  NativeHandle font = 0;     // the labels' font, made at the first paint
  NativeHandle tooltip = 0;  // the hint, when the form or its label has one
};

// The window class of every form's window; registered once.
const wchar_t* FormWindowClass();

// The state that CreateNativeWindow attached to a form's window; null before that.
WindowState* StateOf(NativeHandle window);
void AttachState(NativeHandle window, WindowState* state);

// Where the window is, as the system has it.
Rect WindowRect(NativeHandle window);

}  // namespace platform::win32
