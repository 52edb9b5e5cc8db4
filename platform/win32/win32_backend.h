// The platform layer on plain Win32 (user32, gdi32, comctl32), W APIs throughout.
//
// The line window (the main form) carries the program's one taskbar entry: it is
// WS_EX_APPWINDOW and its window text is the application title. Every other form is a
// WS_EX_TOOLWINDOW that is never activated (shown without activation, WS_EX_NOACTIVATE,
// MA_NOACTIVATE), so the keyboard focus stays on the line while the bubble comes and
// goes: Form::Show activates as far as the backend lets it, and this one lets only the
// main form.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform::win32 {

class Win32Backend final : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  NativeHandle CreateNativeWindow(Form& form, const WindowParams& params) override;
  void DestroyNativeWindow(NativeHandle window) override;
  void SetBounds(NativeHandle window, const Rect& bounds) override;
  void Show(NativeHandle window) override;
  void Hide(NativeHandle window) override;
  void SetTopmost(NativeHandle window, bool topmost) override;
  void SetInputEnabled(NativeHandle window, bool enabled) override;
  void Invalidate(NativeHandle window) override;
  void LabelChanged(NativeHandle window, const Label& label) override;
  bool HasFocus(NativeHandle window) override;
  void SetFocus(NativeHandle window) override;
  void SetApplicationTitle(std::string_view title) override;
  void ShowHint(NativeHandle window, std::string_view text, int x, int y) override;
  void HideHint() override;

  ScreenSize PrimaryScreenSize() override;

  std::uint64_t NowMs() override;
  void Run() override;
  void Quit() override;
  void ProcessMessages() override;
  void StartTimer(Timer& timer, int intervalMs) override;
  void StopTimer(Timer& timer) override;

  MenuItem* TrackPopupMenu(const PopupMenu& menu, int x, int y) override;
  std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                        std::string_view value, std::size_t maxLength) override;

  LibraryHandle LoadSystemLibrary(std::string_view name, unsigned errorMode) override;
  FARPROC GetProcAddress(LibraryHandle library, std::string_view name) override;
  bool FreeLibrary(LibraryHandle library) override;
  RegionHandle CreateEllipticRgn(int left, int top, int right, int bottom) override;
  bool SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) override;
  bool DeleteObject(RegionHandle region) override;

 private:
  // Where the native window goes for the position the form records (see .cpp).
  Rect NativeBounds(bool mainForm, const Rect& bounds);

  std::vector<NativeHandle> windows_;  // every form's window, in creation order
  NativeHandle mainWindow_ = 0;
  NativeHandle timerWindow_ = 0;   // a message-only window that receives WM_TIMER
  NativeHandle shownTooltip_ = 0;  // the tooltip showing a hint now
  std::string title_;
};

}  // namespace platform::win32
