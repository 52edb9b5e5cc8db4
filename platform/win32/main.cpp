// The Windows program's native entry: the command line as the system has it, whole,
// handed to the program (ProgramMain), which splits it by its own rules.
#include "platform/program.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>

// The show command is not read: the line always shows in its normal state.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  platform::win32::Win32Backend backend;
  return platform::ProgramMain(
      backend, platform::CommandLine::Whole(platform::win32::Narrow(GetCommandLineW())));
}
