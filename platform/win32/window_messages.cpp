// The window procedure of the forms' windows. Each message that the program relies on
// becomes one call on the Form; everything else goes to DefWindowProc.
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/keypad.h"
#include "platform/types.h"
#include "platform/win32/native_window.h"
#include "platform/win32/paint.h"
#include "platform/win32/wine_quirks.h"

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>
#include <windowsx.h>

namespace platform::win32 {
namespace {

constexpr wchar_t ClassName[] = L"guideline.form";
// Posted by WM_MOVE to report a move that the window system made.
constexpr UINT WM_REPORT_MOVE = WM_APP + 1;
// Posted when the line lost the activation to the window manager's choice.
constexpr UINT WM_RECLAIM_FOCUS = WM_APP + 2;

NativeHandle ToNative(HWND window) { return reinterpret_cast<NativeHandle>(window); }

// The held modifiers as the key rules read them.
ShiftState HeldModifiers() {
  ShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

// A key as the rules read it. Windows lets Shift go for a keypad digit key that NumLock
// and Shift turn into its other function; Wine keeps it held, so it is let go here
// (the key is the keypad's when it is not an extended key: the arrow block's are).
void KeyDown(Form& form, WPARAM wParam, LPARAM lParam) {
  const int key = static_cast<int>(wParam);
  const bool keypad = (HIWORD(lParam) & KF_EXTENDED) == 0 && IsKeypadFunction(key);
  const KeyStroke press = keypad
                              ? KeypadKey(key, (GetKeyState(VK_NUMLOCK) & 1) != 0, HeldModifiers())
                              : KeyStroke{key, HeldModifiers()};
  form.NativeKeyDown(press.key, press.shift);
}

void MouseUp(HWND window, Form& form, MouseButton button, LPARAM lParam) {
  POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  POINT screen = client;
  ClientToScreen(window, &screen);
  form.NativeMouseUp(button, HeldModifiers(), client.x, client.y, screen.x, screen.y);
}

// Puts the window back where the backend last placed it, and Wine's record with it.
void PutBack(HWND window, WindowState& state) {
  const Rect p = state.placed;
  PlaceWindow(ToNative(window), state, p);
}

// A move that the window system made, unless it is an echo of ours, or Wine reported
// it falsely: then the window goes back where it was put, and Wine's record with it.
void ReportMove(HWND window, WindowState& state) {
  const Rect now = WindowRect(ToNative(window));
  const MoveEchoes::Report report = state.echoes.Reported(now, GetTickCount64());
  if (report == MoveEchoes::Report::LateEcho ||
      (report == MoveEchoes::Report::ForeignMove && wine::IsFalseFirstMove(state, now))) {
    PutBack(window, state);
    return;
  }
  if (report != MoveEchoes::Report::ForeignMove) return;  // moved back meanwhile, or by us
  state.placed = now;
  state.form->NativeMoved(now.Left, now.Top);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* state = StateOf(ToNative(window));
  // Messages during CreateWindowEx (its first WM_MOVE included) come before the form
  // knows its handle; the form runs its own first move once the window exists.
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  Form& form = *state->form;

  switch (message) {
    case WM_NCHITTEST: {
      const auto platformDefault =
          static_cast<int>(DefWindowProcW(window, message, wParam, lParam));
      return form.NativeHitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), platformDefault);
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      wine::PointerLeftUnseen();
      form.NativeButtonPressed();
      break;
    case WM_MOUSEMOVE: {
      if (!state->pointerTracked) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        state->pointerTracked = TrackMouseEvent(&track) != FALSE;
        if (state->pointerTracked) wine::WatchPointer(ToNative(window));
      }
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &screen);
      form.NativePointerMoved(screen.x, screen.y);
      return 0;
    }
    case WM_MOUSELEAVE:
      state->pointerTracked = false;
      form.NativePointerLeft();
      return 0;
    case WM_TIMER:
      if (wine::PointerWatched(ToNative(window), wParam)) return 0;
      break;
    case WM_NCLBUTTONDOWN:
      wine::PointerLeftUnseen();
      form.NativeButtonPressed();
      if (wParam == HTCAPTION && wine::PressIsOver()) return 0;  // no move loop
      break;
    case WM_MOVE:
      // A move that the window system made (a drag, the window manager). On Windows it
      // comes at each step of the system's move loop, and the line is pinned there;
      // under Wine it is reported from a posted message (wine_quirks.h).
      if (state->ownMoves == 0 && !state->moveReportPending &&
          WindowRect(ToNative(window)) != state->placed) {
        if (!wine::ReportMovesLater()) {
          ReportMove(window, *state);
        } else {
          state->moveReportPending = true;
          PostMessageW(window, WM_REPORT_MOVE, 0, 0);
        }
      }
      return 0;
    case WM_REPORT_MOVE:
      state->moveReportPending = false;
      ReportMove(window, *state);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // With Alt held a key arrives as WM_SYSKEYDOWN; it moves the line all the same.
      KeyDown(form, wParam, lParam);
      // DefWindowProc keeps the system's own keys (Alt+F4 closes the window).
      break;
    case WM_LBUTTONUP:
      MouseUp(window, form, MouseButton::mbLeft, lParam);
      return 0;
    case WM_RBUTTONUP:
      // Not passed on: DefWindowProc would follow it with WM_CONTEXTMENU.
      MouseUp(window, form, MouseButton::mbRight, lParam);
      return 0;
    case WM_MBUTTONUP:
      MouseUp(window, form, MouseButton::mbMiddle, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      // Only the line takes the focus; a click on the bubble leaves it where it is.
      if (!state->mainForm) return MA_NOACTIVATE;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE &&
          wine::ReclaimsActivation(*state, static_cast<NativeHandle>(lParam)))
        PostMessageW(window, WM_RECLAIM_FOCUS, 0, 0);
      break;
    case WM_RECLAIM_FOCUS:
      TheBackend().SetFocus(ToNative(window));
      return 0;
    case WM_ACTIVATEAPP:  // sent to every top-level window of the program
      wine::PointerLeftUnseen();
      Application.NativeActivated(wParam != FALSE);
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the background itself
    case WM_PAINT:
      PaintForm(ToNative(window), *state);
      return 0;
    case WM_CLOSE:
      // Closing is the form's decision (OnCloseQuery), not DefWindowProc's DestroyWindow.
      form.NativeCloseRequested();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void PlaceWindow(NativeHandle window, WindowState& state, const Rect& b) {
  // Win32 answers SetWindowPos at once: what the window rectangle is after it is the
  // answer, and the WM_MOVE that SetWindowPos sends is its echo.
  const unsigned long long now = GetTickCount64();
  state.echoes.Requested(b, now);
  ++state.ownMoves;
  SetWindowPos(reinterpret_cast<HWND>(window), nullptr, b.Left, b.Top, b.Width(), b.Height(),
               SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  --state.ownMoves;
  state.placed = WindowRect(window);
  state.echoes.Reported(state.placed, now);
}

const wchar_t* FormWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = ClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  return registered ? ClassName : nullptr;
}

WindowState* StateOf(NativeHandle window) {
  return reinterpret_cast<WindowState*>(
      GetWindowLongPtrW(reinterpret_cast<HWND>(window), GWLP_USERDATA));
}

// The window rectangle, not WM_MOVE's lParam, which holds 16 bits per coordinate.
Rect WindowRect(NativeHandle window) {
  RECT r;
  GetWindowRect(reinterpret_cast<HWND>(window), &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

void AttachState(NativeHandle window, WindowState* state) {
  SetWindowLongPtrW(reinterpret_cast<HWND>(window), GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(state));
}

}  // namespace platform::win32
