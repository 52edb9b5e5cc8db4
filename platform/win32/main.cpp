// The Windows program's entry point: the command line as the system has it, split by
// the program's own rules, then the same main as on every backend.
#include <string>
#include <vector>

#include "logic/line_logic.h"
#include "platform/application.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"
#include "ui/guideline_main.h"

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>

// The show command is not read: the line always shows in its normal state.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using platform::win32::Narrow;
  std::vector<std::string> args = guideline::SplitCommandLine(Narrow(GetCommandLineW()));
  platform::win32::Win32Backend backend;
  platform::Attach(backend, std::move(args));
  const int status = ui::GuidelineMain();
  platform::Detach();
  return status;
}
