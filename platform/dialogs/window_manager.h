// What the prompt asks of the window manager directly over X, where Qt has no call.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace dialogs {

// The frame the window manager will put round the unmapped top-level `window`
// (_NET_REQUEST_FRAME_EXTENTS), or no margins when it does not say within a moment.
QMargins FrameExtents(unsigned long window);

// The primary monitor of RandR 1.5 (what `xrandr --listmonitors` marks primary), else the
// first, else nothing. Qt 6.4 knows only outputs and misses a monitor made with
// `xrandr --setmonitor`.
QRect PrimaryMonitor();

// Places the unmapped top-level `window` so that its frame's centre is the primary
// monitor's, and, once it is shown, moves it there where the manager put it elsewhere.
void CentreOnPrimaryMonitor(QWidget& window);

// _NET_WM_USER_TIME, so that focus-stealing prevention (mutter, kwin) lets the window take
// the focus the user's action asked for.
void SetUserTime(unsigned long window, unsigned long time);

}  // namespace dialogs
