#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <climits>

#include "platform/application.h"
#include "platform/qt/x11.h"

namespace platform::qt {

QtBackend::QtBackend()
    : filter_([this](xcb_window_t id) -> NativeWindow* {
        for (const auto& w : windows_)
          if (w->XWindow() == id) return w.get();
        return nullptr;
      }) {
  qApp->installNativeEventFilter(&filter_);
  // The platform layer ends the loop when the line closes, not Qt.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt is active while one of the program's windows holds the X focus.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                   [](Qt::ApplicationState state) {
                     Application.NativeActivated(state == Qt::ApplicationActive);
                   });
}

QtBackend::~QtBackend() { qApp->removeNativeEventFilter(&filter_); }

NativeWindow* QtBackend::Window(NativeHandle handle) const {
  for (const auto& w : windows_)
    if (reinterpret_cast<NativeHandle>(w.get()) == handle) return w.get();
  return nullptr;
}

NativeWindow* QtBackend::MainWindow() const {
  for (const auto& w : windows_)
    if (w->MainForm()) return w.get();
  return nullptr;
}

NativeHandle QtBackend::CreateNativeWindow(Form& form, const WindowParams& params) {
  windows_.push_back(std::make_unique<NativeWindow>(form, params));
  if (params.mainForm) ApplyTitle();
  return reinterpret_cast<NativeHandle>(windows_.back().get());
}

void QtBackend::DestroyNativeWindow(NativeHandle window) {
  std::erase_if(windows_, [window](const auto& w) {
    return reinterpret_cast<NativeHandle>(w.get()) == window;
  });
}

void QtBackend::SetBounds(NativeHandle window, const Rect& bounds) {
  if (NativeWindow* w = Window(window))
    w->Place(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

void QtBackend::Show(NativeHandle window) {
  if (NativeWindow* w = Window(window)) w->ShowWindow();
}

void QtBackend::Hide(NativeHandle window) {
  if (NativeWindow* w = Window(window)) w->hide();
}

void QtBackend::SetTopmost(NativeHandle window, bool topmost) {
  if (NativeWindow* w = Window(window)) w->SetTopmost(topmost);
}

void QtBackend::SetInputEnabled(NativeHandle window, bool enabled) {
  if (NativeWindow* w = Window(window)) w->setEnabled(enabled);
}

void QtBackend::Invalidate(NativeHandle window) {
  if (NativeWindow* w = Window(window)) w->update();
}

void QtBackend::LabelChanged(NativeHandle window, const Label&) { Invalidate(window); }

bool QtBackend::HasFocus(NativeHandle window) {
  const NativeWindow* w = Window(window);
  return w != nullptr && w->HasFocus();
}

void QtBackend::SetFocus(NativeHandle window) {
  if (NativeWindow* w = Window(window)) w->RequestFocus();
}

void QtBackend::SetApplicationTitle(std::string_view title) {
  title_ = title;
  ApplyTitle();
}

// X has no application window: the line, the one managed window, carries the title.
void QtBackend::ApplyTitle() {
  NativeWindow* main = MainWindow();
  if (main == nullptr) return;
  const QString title = QString::fromStdString(title_);  // bytes that are not UTF-8 become U+FFFD
  main->setWindowTitle(title);
  // Qt would write the program's name for an empty title.
  x11::SetWindowName(main->XWindow(), title.toStdString());
}

// Qt puts a tooltip (2, 16) right of and below the point it is given; the hint rule has
// already placed it below the pointer. The rule, not Qt, decides when it goes.
void QtBackend::ShowHint(NativeHandle, std::string_view text, int x, int y) {
  QToolTip::showText(QPoint(x - 2, y - 16),
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), nullptr,
                     QRect(), INT_MAX);
}

void QtBackend::HideHint() { QToolTip::hideText(); }

std::uint64_t QtBackend::NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

ScreenSize QtBackend::PrimaryScreenSize() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return {screen.width(), screen.height()};
}

void QtBackend::Run() { QApplication::exec(); }

// exit() rather than quit(): the windows are the platform layer's to close, not Qt's.
void QtBackend::Quit() { QCoreApplication::exit(0); }

void QtBackend::ProcessMessages() { QCoreApplication::processEvents(); }

void QtBackend::StartTimer(Timer& timer, int intervalMs) {
  auto& qtimer = timers_[&timer];
  qtimer = std::make_unique<QTimer>();
  QObject::connect(qtimer.get(), &QTimer::timeout, [&timer] { timer.NativeTick(); });
  qtimer->start(intervalMs);
}

void QtBackend::StopTimer(Timer& timer) { timers_.erase(&timer); }

}  // namespace platform::qt
