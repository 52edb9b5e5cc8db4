#include "platform/qt/native_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdint>

#include "platform/qt/key_codes.h"
#include "platform/qt/x11.h"

namespace platform::qt {

namespace {

// X carries window coordinates as 16-bit values: a position beyond them would wrap round
// to somewhere on the screen, so the window goes as far off screen as X allows instead.
constexpr int XCoordMax = 32767;

QRect ToX(int left, int top, int width, int height) {
  const auto coord = [](int v) { return std::clamp(v, -XCoordMax, XCoordMax); };
  const auto size = [](int v) { return std::clamp(v, 1, XCoordMax); };
  return QRect(coord(left), coord(top), size(width), size(height));
}

Rect FromQt(const QRect& r) { return Rect::OfSize(r.x(), r.y(), r.width(), r.height()); }

QColor Resolve(const Color& c) {
  const QPalette palette = QApplication::palette();
  switch (c.kind) {
    case Color::Kind::Rgb:
      return QColor(c.rgb.r, c.rgb.g, c.rgb.b);
    case Color::Kind::BtnFace:
      return palette.color(QPalette::Button);
    case Color::Kind::InfoBk:
      return palette.color(QPalette::ToolTipBase);
    case Color::Kind::WindowText:
      return palette.color(QPalette::WindowText);
  }
  return {};
}

// The form's font, or an equivalent sans serif where that family is missing.
QFont FontOf(const FontResource& resource) {
  QFont font;
  const QString family = QString::fromStdString(resource.Name);
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
    font.setFamily(family);
  } else {
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPixelSize(resource.HeightPixels);
  return font;
}

// A carriage return, with or without a line feed, breaks the line.
QString DisplayText(const std::string& caption) {
  QString text = QString::fromStdString(caption);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

class PainterCanvas final : public Canvas {
 public:
  PainterCanvas(QPainter& painter, const QRect& client) : painter_(painter), client_(client) {}
  void FillRect(const Rect& r) override {
    const QRect area = QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top) & client_;
    painter_.fillRect(area, QColor(Brush.Color.r, Brush.Color.g, Brush.Color.b));
  }

 private:
  QPainter& painter_;
  QRect client_;
};

// The pixels of exactly `color`, as runs along each row.
QRegion PixelsOf(const QImage& image, QRgb color) {
  QRegion pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
      if (row[x] != color) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && row[x] == color) ++x;
      pixels += QRect(start, y, x - start, 1);
    }
  }
  return pixels;
}

Qt::WindowFlags FlagsFor(const WindowParams& params) {
  Qt::WindowFlags flags = Qt::FramelessWindowHint;
  if (params.stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (params.mainForm) return flags | Qt::Window;
  // Not managed: no window manager pulls it back on screen or gives it an entry.
  return flags | Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
}

MouseButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::RightButton) return MouseButton::mbRight;
  if (b == Qt::MiddleButton) return MouseButton::mbMiddle;
  return MouseButton::mbLeft;
}

}  // namespace

NativeWindow::NativeWindow(Form& form, const WindowParams& params)
    : QWidget(nullptr, FlagsFor(params)),
      form_(form),
      mainForm_(params.mainForm),
      managed_(params.mainForm) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContextMenuPolicy(Qt::PreventContextMenu);  // menus open on the release, not the press
  setMouseTracking(true);                        // the hint rule hears where the pointer rests
  if (!mainForm_) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
  }

  const Rect& b = params.bounds;
  requested_ = ToX(b.Left, b.Top, b.Width(), b.Height());
  setGeometry(requested_);
  xWindow_ = static_cast<xcb_window_t>(winId());  // the X window exists from here on
  if (!mainForm_)
    x11::AddInitialStates(xWindow_, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void NativeWindow::Place(int left, int top, int width, int height) {
  const QRect target = ToX(left, top, width, height);
  if (target == requested_) return;  // asked for already
  requested_ = target;
  echoes_.Requested(FromQt(target));
  // Qt asks X only when its own idea of the geometry differs, and that idea can be wrong:
  // it reads the position of a real ConfigureNotify back from X later, and meanwhile a
  // window manager may have reparented the window into a frame not yet in place.
  const bool qtAsks = geometry() != target;
  setGeometry(target);
  if (!qtAsks) x11::Configure(xWindow_, target.x(), target.y(), target.width(), target.height());
}

void NativeWindow::ShowWindow() {
  // The window manager answers the map with the position it gives the window.
  if (managed_ && !isVisible()) echoes_.Requested(FromQt(requested_));
  show();
  if (mainForm_) {
    RequestFocus();
  } else {
    x11::Raise(xWindow_);
  }
}

void NativeWindow::SetTopmost(bool topmost) {
  if (managed_) {
    x11::ChangeState(xWindow_, topmost, "_NET_WM_STATE_ABOVE");
  } else if (topmost) {
    x11::Raise(xWindow_);
  } else {
    x11::Lower(xWindow_);
  }
}

bool NativeWindow::HasFocus() const { return x11::InputFocus() == xWindow_; }

void NativeWindow::RequestFocus() {
  // X refuses the focus to a window that is not viewable yet; it gets it once it is.
  focusWanted_ = !x11::IsViewable(xWindow_);
  if (!focusWanted_) x11::SetInputFocus(xWindow_);
}

void NativeWindow::XBecameViewable() {
  if (focusWanted_) RequestFocus();
}

void NativeWindow::XConfigured(const QRect& rootGeometry, bool synthetic) {
  // Once a window manager has reparented the window, only its synthetic notices carry
  // root coordinates; the real ones are relative to its frame.
  if (!synthetic && reparented_) return;
  if (echoes_.Reported(FromQt(rootGeometry)) != MoveEchoes::Report::ForeignMove) return;
  requested_ = rootGeometry;  // X holds it now: a later request for our old place must go out
  form_.NativeMoved(rootGeometry.x(), rootGeometry.y());
}

void NativeWindow::SetShape(const QRegion& shape) {
  shape_ = shape;
  ApplyMask();
  update();
}

void NativeWindow::SetLayered(std::optional<QRgb> colorKey, std::optional<std::uint8_t> alpha) {
  colorKey_ = colorKey;
  x11::SetOpacity(xWindow_, alpha.value_or(255));
  update();
}

void NativeWindow::paintEvent(QPaintEvent*) {
  // With a colour key the pixels are needed, to cut the keyed ones out of the shape.
  QImage image(size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    painter.fillRect(rect(), Resolve(form_.GetColor()));
    PainterCanvas canvas(painter, rect());
    form_.NativePaint(canvas);
    painter.setFont(FontOf(form_.Resource().font));
    painter.setPen(Resolve(form_.Resource().font.FontColor));
    for (const Label* label : form_.Labels()) {
      if (label->Caption().empty()) continue;
      int flags = Qt::TextExpandTabs;  // no Qt::TextShowMnemonic: "&" is drawn as "&"
      flags |= label->Resource().centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
      if (label->Resource().wordWrap) flags |= Qt::TextWordWrap;
      painter.drawText(rect(), flags, DisplayText(label->Caption()));
    }
  }
  QPainter(this).drawImage(0, 0, image);
  if (colorKey_) {
    keyed_ = PixelsOf(image, *colorKey_);
    ApplyMask();
  }
}

void NativeWindow::ApplyMask() {
  const QRegion visible = shape_.value_or(QRegion(rect())) - keyed_;
  if (visible != mask()) setMask(visible);
}

void NativeWindow::keyPressEvent(QKeyEvent* event) {
  form_.NativeKeyDown(VirtualKey(event->key()), ShiftOf(event->modifiers()));
}

void NativeWindow::mousePressEvent(QMouseEvent* event) {
  form_.NativeButtonPressed();
  const QPoint pointer = event->globalPosition().toPoint();
  if (form_.NativeHitTest(pointer.x(), pointer.y(), HTCLIENT) == HTCAPTION) {
    // Like a title bar: a left drag moves the window, and there are no client events.
    clientPress_ = false;
    if (event->button() == Qt::LeftButton && !dragging_) {
      dragging_ = true;
      dragPointer_ = pointer;
      dragOrigin_ = QPoint(form_.Left(), form_.Top());
      grabMouse();
    }
    return;
  }
  clientPress_ = true;
}

void NativeWindow::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    DragTo(event->globalPosition().toPoint());
  } else if (event->buttons() == Qt::NoButton) {
    const QPoint pointer = event->globalPosition().toPoint();
    form_.NativePointerMoved(pointer.x(), pointer.y());
  }
}

void NativeWindow::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pointer = event->globalPosition().toPoint();
  if (dragging_) {
    if (event->button() != Qt::LeftButton) return;
    DragTo(pointer);
    dragging_ = false;
    releaseMouse();
    return;
  }
  if (!clientPress_) return;
  if (event->buttons() == Qt::NoButton) clientPress_ = false;
  const QPoint local = event->position().toPoint();
  if (!rect().contains(local)) return;  // released elsewhere: not over this window
  form_.NativeMouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers()), local.x(), local.y(),
                      pointer.x(), pointer.y());
}

void NativeWindow::enterEvent(QEnterEvent* event) {
  const QPoint pointer = event->globalPosition().toPoint();
  form_.NativePointerMoved(pointer.x(), pointer.y());
}

void NativeWindow::leaveEvent(QEvent*) { form_.NativePointerLeft(); }

void NativeWindow::closeEvent(QCloseEvent* event) {
  // The platform layer decides and hides the window itself.
  event->ignore();
  form_.NativeCloseRequested();
}

// One step of our own move loop: the form hears of the new position first (and may pin
// it to its axis), then the window goes where the form's record says.
void NativeWindow::DragTo(const QPoint& globalPointer) {
  const QPoint to = dragOrigin_ + (globalPointer - dragPointer_);
  form_.NativeMoved(to.x(), to.y());
  Place(form_.Left(), form_.Top(), form_.Width(), form_.Height());
}

}  // namespace platform::qt
