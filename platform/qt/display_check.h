// Whether the X display can be opened, asked before Qt starts (Qt aborts without one).
#pragma once

namespace platform::qt {

bool DisplayReachable();

}  // namespace platform::qt
