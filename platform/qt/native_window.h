// One form's native window: a top-level QWidget that paints the form, reports its input
// and keeps X's geometry in step with the form's record.
#pragma once

#include <xcb/xcb.h>
#include <QRegion>
#include <QWidget>
#include <optional>

#include "platform/backend.h"
#include "platform/move_echoes.h"

namespace platform::qt {

class NativeWindow : public QWidget {
 public:
  NativeWindow(Form& form, const WindowParams& params);

  xcb_window_t XWindow() const { return xWindow_; }
  bool MainForm() const { return mainForm_; }

  // Asks X for this geometry, as near as X's 16-bit coordinates allow.
  void Place(int left, int top, int width, int height);
  void ShowWindow();
  void SetTopmost(bool topmost);
  bool HasFocus() const;
  void RequestFocus();
  void SetShape(const QRegion& shape);
  void SetLayered(std::optional<QRgb> colorKey, std::optional<std::uint8_t> alpha);

  // ---- from the X event filter ----
  void XConfigured(const QRect& rootGeometry, bool synthetic);
  void XReparented(bool toRoot) { reparented_ = !toRoot; }
  void XBecameViewable();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void DragTo(const QPoint& globalPointer);
  void ApplyMask();

  Form& form_;
  const bool mainForm_;
  const bool managed_;  // the window manager places it (the line); the bubble it does not
  xcb_window_t xWindow_ = 0;
  bool reparented_ = false;
  bool focusWanted_ = false;
  // What X holds, as far as we know: our last request (or the window manager's correction
  // of it), or where the window system itself last moved the window.
  QRect requested_;
  MoveEchoes echoes_;

  bool dragging_ = false;
  QPoint dragPointer_;
  QPoint dragOrigin_;
  bool clientPress_ = false;  // the press went to the client area, so the release is reported

  std::optional<QRegion> shape_;
  std::optional<QRgb> colorKey_;
  QRegion keyed_;  // pixels of the colour key, cut out of the shape
};

}  // namespace platform::qt
