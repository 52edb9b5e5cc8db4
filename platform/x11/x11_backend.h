// The platform layer on X11 through Xlib, with XShape, RandR and XFixes: the line and the
// bubble are override-redirect windows on a 32-bit ARGB visual, a managed invisible
// application window carries the taskbar entry and the focus, and the event loop is a
// poll() on the X connection with the earliest timer's deadline.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/emulated_user32.h"
#include "platform/x11/application_window.h"
#include "platform/x11/dialog_process.h"
#include "platform/x11/form_window.h"
#include "platform/x11/frames_above.h"
#include "platform/x11/hint_window.h"
#include "platform/x11/keep_above.h"
#include "platform/x11/pointer_guard.h"
#include "platform/x11/primary_monitor.h"
#include "platform/x11/prompt_frame.h"
#include "platform/x11/system_colours.h"
#include "platform/x11/text_renderer.h"
#include "platform/x11/timer_queue.h"
#include "platform/x11/window_host.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

class X11Backend final : public Backend, private WindowHost {
 public:
  explicit X11Backend(Display* display);  // takes the display over
  ~X11Backend() override;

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
  bool ApplyLayered(NativeHandle window, const LayeredAttributes& attributes) override;

 private:
  // ---- for the windows (WindowHost) ----
  const XConnection& X() const override { return x_; }
  Rect Primary() override { return monitor_.Get(); }
  bool Compositing() const override { return compositing_; }
  Rgb Resolve(const Color& c) const override { return colours_.Resolve(c); }
  TextRenderer& Text(int pixelHeight) override;
  void UserInput(Time time) override { userTime_ = time; }
  void ActivateByClick(Time time) override;
  void KeyPressed(XKeyEvent& event) override;
  void CoverPointer(const Rect& from, const Rect& to) override { guard_.Cover(from, to); }
  void PrepareDialogs() override;

  FormWindow* Window(NativeHandle handle) const;
  void Dispatch(XEvent& event);
  void AfterEvents();  // repaints and restacks once a batch of events is handled
  void DispatchPending();
  void KeepAboveIfShown(FormWindow& w);
  void ProgramHidden(bool hidden);
  void WindowLost(::Window id);
  void ReadCompositor();
  DialogContext DialogNow();
  void DialogUsed();
  void Activate(Time time, ::Window line);
  void FocusEvent(const XFocusChangeEvent& f);
  void FocusIs(::Window focus);
  void UnderTheFocus();
  void CutWhatLiesAbove();
  ::Window OursOrNone(::Window w) const;
  void FocusPromptAgain();

  XConnection x_;
  PrimaryMonitor monitor_;
  KeepAbove keepAbove_;
  SystemColours colours_;
  TimerQueue timers_;
  ApplicationWindow app_;
  PointerGuard guard_{x_};
  PromptFrame prompt_{x_};  // followed while windows of ours are released
  FramesAbove above_{x_};   // the frames above the application window, then too
  bool cutDue_ = false;     // the cut out of the released windows is to be made anew
  std::vector<std::unique_ptr<FormWindow>> windows_;
  FormWindow* main_ = nullptr;  // the line's window: the keys, the close and the focus are its
  std::vector<::Window> hiddenWithProgram_;  // ours that the program's minimising unmapped
  std::string title_;
  std::map<int, std::unique_ptr<TextRenderer>> text_;  // by text height, opened on first use
  HintWindow hint_{*this};
  EmulatedUser32 user32_;
  std::map<RegionHandle, std::vector<XRectangle>> regions_;
  RegionHandle nextRegion_ = 1;
  bool active_ = false;  // the X focus is on a window of ours
  int fixesEventBase_ = -1;
  bool compositing_ = false;
  bool running_ = false;
  bool programHidden_ = false;
  bool promptOpen_ = false;
  bool promptUnfocused_ = false;  // the window manager ended while the prompt was open
  Time userTime_ = CurrentTime;
  ::Window focus_ = 0;                   // the X focus when it is on a window of ours, else 0
  bool focusAsked_ = false;              // we asked for the focus since focus_ was last known
  unsigned dialogUses_ = 0;              // the helper's starts and calls, so far
  std::optional<unsigned> numLockMask_;  // read at the first key after a mapping change
};

}  // namespace platform::x11
