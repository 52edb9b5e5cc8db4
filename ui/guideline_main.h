// The program's entry point, the same on every backend: the backend's main() attaches
// itself (platform::Attach) and calls this.
#pragma once

namespace ui {

// Initialises the application, creates the line window and then the bubble, runs the
// event loop until the line window closes, and returns the process's exit status.
int GuidelineMain();

}  // namespace ui
