// What the backend keeps for each native window of a form, and the window class whose
// procedure turns the window's messages into calls on that form, one message, one call.
#pragma once

#include "platform/form.h"
#include "platform/move_echoes.h"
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
  // Our requests and the system's reports of the window's place (GetTickCount64 times).
  // Under Wine the window manager's late answer to an earlier request can come after a
  // later one, and Wine then reports the window back at the earlier place, which is no
  // move of the user's; the backend then puts it back.
  MoveEchoes echoes;
  // The rules that only Wine needs keep their state here (wine_quirks.h). Until then
  // (GetTickCount64) the window manager may still be taking the window just shown.
  unsigned long long settledAt = 0;
  // Until then another program that takes the activation does so on the window
  // manager's choice, not the user's: the line takes it back.
  unsigned long long reclaimFocusUntil = 0;
  NativeHandle font = 0;     // the labels' font, made at the first paint
  NativeHandle tooltip = 0;  // the form's hint, made at its first showing
  // WM_MOUSELEAVE is asked for (TrackMouseEvent) while the pointer is on the window.
  bool pointerTracked = false;
};

// The window class of every form's window; registered once.
const wchar_t* FormWindowClass();

// The state that CreateNativeWindow attached to a form's window; null before that.
WindowState* StateOf(NativeHandle window);
void AttachState(NativeHandle window, WindowState* state);

// Where the window is, as the system has it.
Rect WindowRect(NativeHandle window);

// Puts the window at `bounds` without activating it, telling the state's echoes.
void PlaceWindow(NativeHandle window, WindowState& state, const Rect& bounds);

}  // namespace platform::win32
