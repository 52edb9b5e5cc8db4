// Drawing a label into a pixmap of a private Xvfb and reading its ink back.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/text_renderer.h"

// One render: a width x height pixmap, white, with the label drawn in black.
struct Render {
  int width = 0, height = 0;
  std::vector<unsigned> grey;  // 0 white .. 255 black, row by row

  bool Ink(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x] > 64; }
  int InkCount() const;
  int InkCount(int top, int bottom) const;  // rows [top, bottom)
  // Ink per column over rows [top, bottom).
  std::vector<int> Columns(int top, int bottom) const;
  // Leftmost, rightmost, top and bottom ink; all -1 without ink.
  struct Box {
    int left = -1, right = -1, top = -1, bottom = -1;
  };
  Box InkBox() const;
  bool SameRows(const Render& other, int top, int bottom) const;
  // Writes a binary PGM (for a look at it; convert with ImageMagick).
  void Save(const std::string& path) const;
};

Render Draw(Display* display, platform::x11::TextRenderer& renderer, std::string_view caption,
            int width = 70, int height = 60,
            platform::LabelOptions options = {.centred = true, .wordWrap = true});
