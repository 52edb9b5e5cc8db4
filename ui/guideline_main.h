// The program's entry point, the same on every backend. A backend's native entry calls
// platform::ProgramMain (platform/program.h), defined here, which attaches the backend
// and calls GuidelineMain; the tests attach the headless backend and call GuidelineMain.
#pragma once

namespace ui {

// Initialises the application, creates the line window and then the bubble, runs the
// event loop until the line window closes, and returns the process's exit status.
int GuidelineMain();

}  // namespace ui
