// The Linux program's native entry: Qt (xcb) set up, then the program (ProgramMain).
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/program.h"
#include "platform/qt/display_check.h"
#include "platform/qt/qt_backend.h"

int main(int argc, char** argv) {
  // Qt aborts with a core dump when it finds no display; say what is wrong instead.
  if (!platform::qt::DisplayReachable()) {
    std::fputs("guideline: cannot open the X display; set DISPLAY\n", stderr);
    return 1;
  }
  // When the X server goes away, a write to its socket must fail rather than kill us with
  // SIGPIPE: then Qt reports the broken connection in one line and exits with status 1.
  std::signal(SIGPIPE, SIG_IGN);
  // A Wayland client cannot place its own windows, so always X11 (XWayland there), and
  // no scaling: every coordinate and the line's thickness are device pixels.
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_SCALE_FACTOR", "1");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_USE_PHYSICAL_DPI");

  // Qt gets no arguments of ours: it would take some of them ("-style", "-display") as its own.
  static int qtArgc = 1;
  static char qtName[] = "guideline";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication app(qtArgc, qtArgv);

  platform::qt::QtBackend backend;
  return platform::ProgramMain(
      backend, platform::CommandLine::Split(std::vector<std::string>(argv + 1, argv + argc)));
}
