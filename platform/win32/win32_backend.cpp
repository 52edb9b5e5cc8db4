#include "platform/win32/win32_backend.h"

#include <functional>
#include <vector>

#include "platform/win32/hint_tooltip.h"
#include "platform/win32/input_dialog.h"
#include "platform/win32/native_window.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wine_quirks.h"

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses

namespace platform::win32 {
namespace {

HWND ToHwnd(NativeHandle window) { return reinterpret_cast<HWND>(window); }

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

Win32Backend::Win32Backend() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  timerWindow_ = reinterpret_cast<NativeHandle>(CreateTimerWindow());
}

Win32Backend::~Win32Backend() { DestroyWindow(ToHwnd(timerWindow_)); }

// The line must keep the keys where it may rest, just off an edge (wine_quirks.h).
// Other windows go exactly where they are told: the bubble is simply unmapped off
// screen.
Rect Win32Backend::NativeBounds(bool mainForm, const Rect& bounds) {
  if (!mainForm) return bounds;
  const ScreenSize screen = PrimaryScreenSize();
  return wine::KeepOnScreen(bounds, screen.Width, screen.Height);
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
                                .echoes = MoveEchoes(wine::LateAnswerMs())};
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
  if (state != nullptr) wine::NoteShown(*state);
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
    wine::PassFocusThroughBubble(windows_);
    SetForegroundWindow(hwnd);
  }
  if (GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
  if (GetFocus() != hwnd) ::SetFocus(hwnd);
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
  // Under Wine another program's line may take the activation now (wine_quirks.h).
  if (WindowState* state = StateOf(mainWindow_); state != nullptr) wine::NotePromptClosing(*state);
  return answer;
}

}  // namespace platform::win32
