#pragma once

#include <X11/Xlib.h>

#include <cstring>

namespace platform::x11 {

// Reads up to `size` items of a window's property into `items` (format 32 items are
// longs, as Xlib hands them out) and their number into `count`; false where the property
// is missing, of another type or format, or the window is gone.
template <typename Item>
bool ReadProperty(Display* display, Window w, Atom property, Atom type, int format, Item* items,
                  unsigned long size, unsigned long* count) {
  Atom actual = None;
  int actualFormat = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool read =
      XGetWindowProperty(display, w, property, 0, static_cast<long>(size), False, type, &actual,
                         &actualFormat, count, &after, &data) == Success &&
      actual == type && actualFormat == format && *count <= size;
  if (read) std::memcpy(items, data, *count * sizeof(Item));
  if (data != nullptr) XFree(data);
  return read;
}

}  // namespace platform::x11
