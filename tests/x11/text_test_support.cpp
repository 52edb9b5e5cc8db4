/*
 * Draws a label in black on a white pixmap, reads the pixels back and keeps them as a grid of
 * darkness values. Draw fills that grid once, and the counting, bounding and comparing methods
 * then work on it without the X server.
 */
#include "text_test_support.h"

#include <fstream>

int Render::InkCount() const { return InkCount(0, height); }

int Render::InkCount(int top, int bottom) const {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) n += Ink(x, y);
  return n;
}

std::vector<int> Render::Columns(int top, int bottom) const {
  std::vector<int> columns(static_cast<std::size_t>(width), 0);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] += Ink(x, y);
  return columns;
}

Render::Box Render::InkBox() const {
  Box box;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Ink(x, y)) {
        // Rows are scanned downwards, so the first ink fixes the top and the latest one the
        // bottom; left and right have to be compared across rows. A value of -1 means no ink so
        // far.
        if (box.left < 0 || x < box.left) box.left = x;
        if (x > box.right) box.right = x;
        if (box.top < 0) box.top = y;
        box.bottom = y;
      }
  return box;
}

// Both renders must have the same width and contain the rows asked for, since this render's width
// indexes both grids.
bool Render::SameRows(const Render& other, int top, int bottom) const {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x)
      if (grey[static_cast<std::size_t>(y) * width + x] !=
          other.grey[static_cast<std::size_t>(y) * width + x])
        return false;
  return true;
}

void Render::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n255\n";
  // PGM stores white as 255, the reverse of the grid, so each value is inverted.
  for (unsigned g : grey) out.put(static_cast<char>(255 - g));
}

Render Draw(Display* display, platform::x11::TextRenderer& renderer, std::string_view caption,
            int width, int height, platform::LabelOptions options) {
  const int screen = DefaultScreen(display);
  const Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), width, height,
                                      DefaultDepth(display, screen));
  const GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XSetForeground(display, gc, WhitePixel(display, screen));
  // A new pixmap's contents are undefined, so the white background has to be painted first.
  XFillRectangle(display, pixmap, gc, 0, 0, width, height);
  renderer.DrawLabel(pixmap, width, height, caption, {0, 0, 0}, options);
  XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
  Render render{width, height, {}};
  render.grey.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Averages three 8-bit channels: 0x808080 sums to 384, giving 255 - 128 = 127, which counts
      // as ink.
      const unsigned sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
      render.grey.push_back(255 - sum / 3);
    }
  XDestroyImage(image);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  return render;
}
