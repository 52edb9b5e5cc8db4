// Every rule that the Windows program follows only under Wine, in one place. Each
// function gives Windows' answer (nothing to do) when the program does not run under
// Wine (ntdll exports wine_get_version there). What Wine 8, with openbox, does that
// Windows does not, and the rule that answers it:
//
// - Wine unmaps a window that is moved wholly off the screen, and an unmapped window
//   cannot hold the keyboard focus: the line keeps a sliver on screen (KeepOnScreen).
// - WM_MOVE of a move that the window manager made comes while Wine handles the X event
//   that told it, and a SetWindowPos made then (the line pinned back to its axis)
//   changes Wine's record but never reaches X: such moves are reported from a posted
//   message (ReportMovesLater).
// - When the window manager takes a window that has just been shown, Wine once reads
//   the window's place in its new frame, (0, 0), as a move (IsFalseFirstMove).
// - Wine hands the move loop of a press on the line to the window manager
//   (_NET_WM_MOVERESIZE), and a press released before the window manager took the
//   pointer leaves it moving the line, with the pointer and the keyboard grabbed, until
//   the next click (PressIsOver).
// - The window manager's answer to an earlier move of ours can come after a later one,
//   and Wine reports the window back at the earlier place (LateAnswerMs, for the
//   window's MoveEchoes).
// - After a prompt, openbox gives the X focus back to the window it focused before,
//   which may be another program's line, whose Wine then takes the activation
//   (NotePromptClosing, ReclaimsActivation). No Win32 message tells that refocus from
//   the user's own switch to the other program; a click is told by its held button, a
//   switch by keyboard within two seconds of a prompt is taken back once.
// - Wine tells a window that the pointer has left it (WM_MOUSELEAVE) only when another
//   of its windows gets a mouse message; a pointer that goes to another program's window
//   or to the bare desktop, or that leaves while the program is inactive, is never told,
//   and the hint would take the pointer for still resting there (PointerLeftUnseen,
//   and WatchPointer, which looks every 100 ms while the pointer is on a window).
// - Wine moves the X keyboard focus to a managed window (the line) only through the
//   window manager, and does not ask it; it does give the X focus to an unmanaged window
//   (the bubble) that gets the focus, and keys that reach any of the program's windows
//   go to the window that has the focus in Win32 terms (PassFocusThroughBubble).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/win32/native_window.h"

namespace platform::win32::wine {

// True when the program runs under Wine.
bool Running();

// Where the native window of the line goes for `bounds`: one that would lie wholly
// above or left of the screen keeps a pixel on it, one that would show fewer than two
// at the bottom or right edge keeps two; every other position is kept exactly. The
// form's record keeps the real position.
Rect KeepOnScreen(const Rect& bounds, int screenWidth, int screenHeight);

// True when a move that the window system made must be reported from a posted message.
bool ReportMovesLater();

// True when the left button of the press being handled is already up, as far as the
// X events that have reached the program tell: then no move loop may start.
bool PressIsOver();

// How long after a request of ours the window manager's answer may still come, after a
// later one (MoveEchoes' late echo); 0 on Windows.
std::uint64_t LateAnswerMs();

// The window has just been shown.
void NoteShown(WindowState& state);
// True for the false move to (0, 0) that may follow a show (once).
bool IsFalseFirstMove(WindowState& state, const Rect& now);

// The prompt closes; while the window manager may still refocus another window, the
// line takes the activation back when it loses it to another program (once), not when
// one of the program's own windows (the bubble, the next prompt) takes it. `activated` is the
// window that takes the activation (WM_ACTIVATE's lParam), 0 when none of this thread.
void NotePromptClosing(WindowState& state);
bool ReclaimsActivation(WindowState& state, NativeHandle activated);

// Reports the pointer gone from each of the thread's form windows that still takes it to
// be on it while it is elsewhere: on a press and when the program's activation changes.
void PointerLeftUnseen();
// The pointer has come onto `window`: it is looked for there until it has gone.
// PointerWatched handles the window's WM_TIMER; true when it was the watch's.
void WatchPointer(NativeHandle window);
bool PointerWatched(NativeHandle window, std::uintptr_t timerId);

// Before the line takes the focus from another program: the focus passes through the
// first of `windows` that is a shown, mapped bubble.
void PassFocusThroughBubble(const std::vector<NativeHandle>& windows);

}  // namespace platform::win32::wine
