#include "platform/win32/win32_backend.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/win32/hint_tooltip.h"
#include "platform/win32/input_dialog.h"
#include "platform/win32/native_window.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/wide_text.h"

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses

namespace platform::win32 {
namespace {

HWND ToHwnd(NativeHandle window) { return reinterpret_cast<HWND>(window); }

// How much of the line Wine must keep on screen (see NativeBounds).
constexpr int WineKeepsOnScreen = 2;
// How long the window manager may take to adopt a window that has just been shown, and
// to give the focus to another window once a prompt has gone.
constexpr unsigned long long ShowSettlesMs = 500;
constexpr unsigned long long FocusFallbackMs = 500;

bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

LRESULT CALLBACK TimerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each timer's id is the address of its Timer.
  if (message == WM_TIMER) {
    reinterpret_cast<Timer*>(wParam)->NativeTick();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateTimerWindow() {
  constexpr wchar_t className[] = L"guideline.timers";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TimerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
  return CreateWindowExW(0, className, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                         nullptr);
}

}  // namespace

Win32Backend::Win32Backend() : underWine_(RunsUnderWine()) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  timerWindow_ = reinterpret_cast<NativeHandle>(CreateTimerWindow());
}

Win32Backend::~Win32Backend() { DestroyWindow(ToHwnd(timerWindow_)); }

// Wine unmaps a window that is moved wholly off the screen, and an unmapped window
// cannot hold the keyboard focus: the line would stop taking the arrow keys where it
// may rest, just off an edge. So under Wine the line's native window keeps a sliver
// on screen; the form's record, and so the readout and the next step, keep the real
// position. Other windows, and the line on Windows, go exactly where they are told.
Rect Win32Backend::NativeBounds(bool mainForm, const Rect& bounds) {
  if (!underWine_ || !mainForm) return bounds;
  const ScreenSize screen = PrimaryScreenSize();
  const auto keep = [](int pos, int size, int screenSize) {
    const int sliver = std::min(WineKeepsOnScreen, size);
    return std::clamp(pos, sliver - size, std::max(sliver - size, screenSize - sliver));
  };
  const int width = bounds.Width(), height = bounds.Height();
  const int left = keep(bounds.Left, width, screen.Width);
  const int top = keep(bounds.Top, height, screen.Height);
  return Rect::OfSize(left, top, width, height);
}

NativeHandle Win32Backend::CreateNativeWindow(Form& form, const WindowParams& params) {
  DWORD exStyle = params.exStyle & WS_EX_LAYERED;
  if (params.stayOnTop) exStyle |= WS_EX_TOPMOST;
  exStyle |= params.mainForm ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  const Rect b = NativeBounds(params.mainForm, params.bounds);
  HWND window = CreateWindowExW(
      exStyle, FormWindowClass(), params.mainForm ? Widen(title_).c_str() : L"", WS_POPUP, b.Left,
      b.Top, b.Width(), b.Height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  const auto handle = reinterpret_cast<NativeHandle>(window);
  auto* state = new WindowState{.form = &form,
                                .mainForm = params.mainForm,
                                .placed = b,
                                .echoes = MoveEchoes(underWine_ ? MoveAnswerMs : 0)};
  state->echoes.Reported(WindowRect(handle));
  AttachState(handle, state);
  if (params.mainForm) mainWindow_ = handle;
  windows_.push_back(handle);
  return handle;
}

void Win32Backend::DestroyNativeWindow(NativeHandle window) {
  WindowState* state = StateOf(window);
  // The form is going: nothing that the destruction sends may reach it.
  AttachState(window, nullptr);
  if (state != nullptr && state->tooltip != 0) {
    if (state->tooltip == shownTooltip_) shownTooltip_ = 0;
    DestroyHintTooltip(state->tooltip);
  }
  DestroyWindow(ToHwnd(window));
  if (state != nullptr && state->font != 0) ::DeleteObject(reinterpret_cast<HGDIOBJ>(state->font));
  delete state;
  if (window == mainWindow_) mainWindow_ = 0;
  std::erase(windows_, window);
}

void Win32Backend::SetBounds(NativeHandle window, const Rect& bounds) {
  WindowState* state = StateOf(window);
  const Rect b = NativeBounds(state != nullptr && state->mainForm, bounds);
  if (state == nullptr) {
    SetWindowPos(ToHwnd(window), nullptr, b.Left, b.Top, b.Width(), b.Height(),
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    return;
  }
  PlaceWindow(window, *state, b);
}

void Win32Backend::Show(NativeHandle window) {
  WindowState* state = StateOf(window);
  const bool activate = state != nullptr && state->mainForm;
  if (state != nullptr) state->settledAt = GetTickCount64() + ShowSettlesMs;
  // SetWindowPos rather than ShowWindow: the first ShowWindow of a process would take
  // the show command it was started with, and the program always shows normally.
  SetWindowPos(ToHwnd(window), HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE));
  if (activate) SetFocus(window);
}

void Win32Backend::Hide(NativeHandle window) { ShowWindow(ToHwnd(window), SW_HIDE); }

void Win32Backend::SetTopmost(NativeHandle window, bool topmost) {
  SetWindowPos(ToHwnd(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Backend::SetInputEnabled(NativeHandle window, bool enabled) {
  EnableWindow(ToHwnd(window), enabled);
}

void Win32Backend::Invalidate(NativeHandle window) {
  InvalidateRect(ToHwnd(window), nullptr, FALSE);
}

void Win32Backend::LabelChanged(NativeHandle window, const Label&) { Invalidate(window); }

bool Win32Backend::HasFocus(NativeHandle window) { return GetFocus() == ToHwnd(window); }

// Each step only where it is still needed: SetFocus alone does not bring the window
// back to the foreground once another program has had it.
void Win32Backend::SetFocus(NativeHandle window) {
  HWND hwnd = ToHwnd(window);
  if (GetForegroundWindow() != hwnd) {
    if (underWine_) TakeKeyboardUnderWine();
    SetForegroundWindow(hwnd);
  }
  if (GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
  if (GetFocus() != hwnd) ::SetFocus(hwnd);
}

// Under Wine the X keyboard focus moves to a window that the window manager manages
// (the line) only through the window manager, and Wine 8 does not ask it to. But Wine
// gives the X focus itself to a window that the window manager does not manage (the
// bubble) when that window gets the focus, and keys that reach any window of the
// program go to the window that has the focus in Win32 terms. So when another program
// had the keyboard, the focus passes through a shown bubble on its way to the line.
void Win32Backend::TakeKeyboardUnderWine() {
  const ScreenSize screen = PrimaryScreenSize();
  for (NativeHandle window : windows_) {
    const WindowState* state = StateOf(window);
    const Rect r = WindowRect(window);
    // Wine maps only a window that is visible and at least partly on screen.
    const bool mapped = IsWindowVisible(ToHwnd(window)) && r.Left < screen.Width &&
                        r.Top < screen.Height && r.Right > 0 && r.Bottom > 0;
    if (state != nullptr && !state->mainForm && mapped) {
      ::SetFocus(ToHwnd(window));
      return;
    }
  }
}

void Win32Backend::SetApplicationTitle(std::string_view title) {
  title_ = title;
  if (mainWindow_ != 0) SetWindowTextW(ToHwnd(mainWindow_), Widen(title_).c_str());
}

// Each form's tooltip belongs to the form's window (the bubble's, like the bubble, is
// never activated and has no taskbar entry), made at its first hint.
void Win32Backend::ShowHint(NativeHandle window, std::string_view text, int x, int y) {
  WindowState* state = StateOf(window);
  if (state == nullptr) return;
  if (state->tooltip == 0) state->tooltip = CreateHintTooltip(window);
  if (state->tooltip == 0) return;
  HideHint();
  ShowHintAt(state->tooltip, text, x, y);
  shownTooltip_ = state->tooltip;
}

void Win32Backend::HideHint() {
  if (shownTooltip_ != 0) HideHintTooltip(shownTooltip_);
  shownTooltip_ = 0;
}

std::uint64_t Win32Backend::NowMs() { return GetTickCount64(); }

ScreenSize Win32Backend::PrimaryScreenSize() {
  return ScreenSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Backend::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Backend::Quit() { PostQuitMessage(0); }

void Win32Backend::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for Run to see
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32Backend::StartTimer(Timer& timer, int intervalMs) {
  SetTimer(ToHwnd(timerWindow_), reinterpret_cast<UINT_PTR>(&timer), static_cast<UINT>(intervalMs),
           nullptr);
}

void Win32Backend::StopTimer(Timer& timer) {
  KillTimer(ToHwnd(timerWindow_), reinterpret_cast<UINT_PTR>(&timer));
}

// The line owns the menu: it is the foreground window, so the menu takes the keyboard
// and closes on a click elsewhere.
MenuItem* Win32Backend::TrackPopupMenu(const PopupMenu& menu, int x, int y) {
  return TrackMenu(menu, x, y, mainWindow_);
}

// Owned by the line, the prompt has no taskbar entry of its own and stays above it.
// Before it goes, the program's windows take input again: the system gives the
// activation back only to a window that can take it, and otherwise to another program.
std::optional<std::string> Win32Backend::InputQuery(std::string_view caption,
                                                    std::string_view prompt, std::string_view value,
                                                    std::size_t maxLength) {
  const std::function<void()> beforeClosing = [this] {
    for (NativeHandle window : windows_) EnableWindow(ToHwnd(window), TRUE);
  };
  std::optional<std::string> answer =
      RunInputDialog(caption, prompt, value, maxLength, mainWindow_, beforeClosing);
  // Under Wine the window manager gives the X focus to another window once the prompt
  // has gone: the one it focused before, which may be another program's line, whose
  // Wine then takes the activation away. The line takes it back (window_messages.cpp).
  if (WindowState* state = StateOf(mainWindow_); underWine_ && state != nullptr)
    state->reclaimFocusUntil = GetTickCount64() + FocusFallbackMs;
  return answer;
}

}  // namespace platform::win32
