// Reads the X events that Qt does not turn into what the backend needs: where X says a
// window now is (and whether that is a window manager's synthetic notice), who its
// parent is, and when it becomes viewable.
#pragma once

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <functional>

namespace platform::qt {

class NativeWindow;

class XEventFilter final : public QAbstractNativeEventFilter {
 public:
  explicit XEventFilter(std::function<NativeWindow*(xcb_window_t)> find) : find_(std::move(find)) {}
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::function<NativeWindow*(xcb_window_t)> find_;
};

}  // namespace platform::qt
