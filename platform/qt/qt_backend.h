// The platform layer on Qt 6 Widgets, xcb only: each member maps onto Qt, or onto a few
// X requests where Qt has no call.
#pragma once

#include <QRegion>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/emulated_user32.h"
#include "platform/qt/native_window.h"
#include "platform/qt/x_event_filter.h"

namespace platform::qt {

// A window handle is the address of a NativeWindow in windows_. Calls that act on a window look
// the handle up there first, so one that is not in the list does nothing or returns false.
class QtBackend final : public Backend {
 public:
  QtBackend();  // after QApplication
  // Takes the filter off qApp before the members are destroyed, so no X event looks into windows_
  // while it empties. The QApplication must still exist here.
  ~QtBackend() override;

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
  // Starting a timer that already runs replaces its QTimer, so the interval begins again. The
  // callback holds a reference to the timer, which must be stopped before it is destroyed.
  void StartTimer(Timer& timer, int intervalMs) override;
  void StopTimer(Timer& timer) override;

  MenuItem* TrackPopupMenu(const PopupMenu& menu, int x, int y) override;
  std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                        std::string_view value, std::size_t maxLength) override;

  LibraryHandle LoadSystemLibrary(std::string_view name, unsigned errorMode) override;
  FARPROC GetProcAddress(LibraryHandle library, std::string_view name) override;
  bool FreeLibrary(LibraryHandle library) override;
  RegionHandle CreateEllipticRgn(int left, int top, int right, int bottom) override;
  // Success removes the region from regions_, so a later DeleteObject with that handle returns
  // false. The redraw flag is ignored.
  bool SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) override;
  bool DeleteObject(RegionHandle region) override;
  bool ApplyLayered(NativeHandle window, const LayeredAttributes& attributes) override;

  // The window behind a handle; null when it is none of ours.
  NativeWindow* Window(NativeHandle handle) const;

 private:
  NativeWindow* MainWindow() const;
  void ApplyTitle();

  // Held by pointer so that the addresses used as handles stay the same when the vector grows.
  std::vector<std::unique_ptr<NativeWindow>> windows_;
  // Kept so that a main window created after the title was set still receives it.
  std::string title_;
  std::map<Timer*, std::unique_ptr<QTimer>> timers_;
  std::map<RegionHandle, QRegion> regions_;
  // Starts at 1 because 0 means no region.
  RegionHandle nextRegion_ = 1;
  EmulatedUser32 user32_;
  XEventFilter filter_;
};

}  // namespace platform::qt
