#include "platform/win32/wine_quirks.h"

#include <algorithm>
#include <array>
#include <cstdint>

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>

namespace platform::win32::wine {
namespace {

// How long the window manager may take to answer one of our own moves, to adopt a
// window that has just been shown, and to give the focus to another window once a
// prompt has gone.
constexpr unsigned long long MoveAnswerMs = 1000;
constexpr unsigned long long ShowSettlesMs = 500;
// The window manager's refocus comes some tens of milliseconds after the prompt has
// gone, more on a busy machine.
constexpr unsigned long long FocusFallbackMs = 2000;

// The timer of WatchPointer, on the watched window, and how often it looks.
constexpr UINT_PTR PointerWatchId = 0x7e1;
constexpr UINT PointerWatchMs = 100;

// Wine maps a window of which at least one pixel lies on the screen. But openbox moves
// a window that shows a single row (column) at the bottom (right) edge wholly off the
// screen, and Wine then reports that as a move: there the line keeps two.
constexpr int KeptAtNearEdge = 1, KeptAtFarEdge = 2;

bool ScreenHolds(const Rect& r) {
  return r.Left < GetSystemMetrics(SM_CXSCREEN) && r.Top < GetSystemMetrics(SM_CYSCREEN) &&
         r.Right > 0 && r.Bottom > 0;
}

// For EnumThreadWindows: a form window that takes the pointer to be on it while the
// cursor (`lParam`, a POINT) is elsewhere is told that it has left.
BOOL CALLBACK ForgetPointerUnlessAt(HWND window, LPARAM lParam) {
  WindowState* state = StateOf(reinterpret_cast<NativeHandle>(window));
  RECT r;
  if (state != nullptr && state->pointerTracked && GetWindowRect(window, &r) &&
      !PtInRect(&r, *reinterpret_cast<const POINT*>(lParam))) {
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, window, 0};
    TrackMouseEvent(&cancel);
    state->pointerTracked = false;
    state->form->NativePointerLeft();
  }
  return TRUE;
}

}  // namespace

bool Running() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

Rect KeepOnScreen(const Rect& bounds, int screenWidth, int screenHeight) {
  if (!Running()) return bounds;
  const auto keep = [](int pos, int size, int screenSize) {
    if (pos > screenSize - KeptAtFarEdge) return screenSize - KeptAtFarEdge;
    if (pos <= -size) return KeptAtNearEdge - size;  // wholly above or left of the screen
    return pos;
  };
  const int width = bounds.Width(), height = bounds.Height();
  return Rect::OfSize(keep(bounds.Left, width, screenWidth), keep(bounds.Top, height, screenHeight),
                      width, height);
}

bool ReportMovesLater() { return Running(); }

bool PressIsOver() {
  if (!Running()) return false;
  // Asking for the queue's state makes Wine read the X events that have come (a
  // release among them) before the button's state is read.
  GetQueueStatus(QS_INPUT);
  // The asynchronous state is that of the physical buttons.
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(button) & 0x8000) == 0;
}

void NoteShown(WindowState& state) {
  if (Running()) state.settledAt = GetTickCount64() + ShowSettlesMs;
}

bool IsFalseFirstMove(WindowState& state, const Rect& now) {
  if (now.Left != 0 || now.Top != 0 || GetTickCount64() >= state.settledAt) return false;
  state.settledAt = 0;
  return true;
}

std::uint64_t LateAnswerMs() { return Running() ? MoveAnswerMs : 0; }

void NotePromptClosing(WindowState& state) {
  if (Running()) state.reclaimFocusUntil = GetTickCount64() + FocusFallbackMs;
}

bool ReclaimsActivation(WindowState& state, NativeHandle activated) {
  if (GetTickCount64() >= state.reclaimFocusUntil) return false;
  DWORD process = 0;
  if (activated != 0) GetWindowThreadProcessId(reinterpret_cast<HWND>(activated), &process);
  // The focus passing through the bubble, or the next prompt, is the program's own.
  if (process == GetCurrentProcessId()) return false;
  state.reclaimFocusUntil = 0;
  // A button held now is the user's click on another program, which keeps it.
  constexpr std::array<int, 3> Buttons{VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  return std::ranges::none_of(Buttons,
                              [](int button) { return (GetAsyncKeyState(button) & 0x8000) != 0; });
}

void PointerLeftUnseen() {
  if (!Running()) return;
  POINT cursor;
  if (GetCursorPos(&cursor))
    EnumThreadWindows(GetCurrentThreadId(), ForgetPointerUnlessAt,
                      reinterpret_cast<LPARAM>(&cursor));
}

void WatchPointer(NativeHandle window) {
  if (Running()) SetTimer(reinterpret_cast<HWND>(window), PointerWatchId, PointerWatchMs, nullptr);
}

bool PointerWatched(NativeHandle window, std::uintptr_t timerId) {
  if (timerId != PointerWatchId) return false;
  PointerLeftUnseen();
  const WindowState* state = StateOf(window);
  if (state == nullptr || !state->pointerTracked)
    KillTimer(reinterpret_cast<HWND>(window), PointerWatchId);
  return true;
}

void PassFocusThroughBubble(const std::vector<NativeHandle>& windows) {
  if (!Running()) return;
  for (NativeHandle window : windows) {
    const WindowState* state = StateOf(window);
    auto* const hwnd = reinterpret_cast<HWND>(window);
    if (state != nullptr && !state->mainForm && IsWindowVisible(hwnd) &&
        ScreenHolds(WindowRect(window))) {
      ::SetFocus(hwnd);
      return;
    }
  }
}

}  // namespace platform::win32::wine
