// The few X11 requests that Qt has no call for, on Qt's own xcb connection.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>

namespace platform::qt::x11 {

xcb_connection_t* Connection();
xcb_window_t Root();
xcb_atom_t Atom(const char* name);  // interned once, then cached

// _NET_WM_NAME and WM_NAME exactly as given, an empty text included.
void SetWindowName(xcb_window_t window, std::string_view utf8);
// Adds states to _NET_WM_STATE of a window that is not mapped yet.
void AddInitialStates(xcb_window_t window, std::initializer_list<const char*> states);
// Asks the window manager to add or remove one _NET_WM_STATE of a mapped window.
void ChangeState(xcb_window_t window, bool add, const char* state);
// _NET_WM_WINDOW_OPACITY; a compositor draws the window at alpha/255.
void SetOpacity(xcb_window_t window, std::uint8_t alpha);

bool IsViewable(xcb_window_t window);
xcb_window_t InputFocus();
void SetInputFocus(xcb_window_t window);
void Configure(xcb_window_t window, int x, int y, int width, int height);
// Restacks a window that the window manager does not manage.
void Raise(xcb_window_t window);
void Lower(xcb_window_t window);

}  // namespace platform::qt::x11
