// The X11 backend's label text: FreeType glyphs in X Render glyph sets (font_face.h), laid
// out by the label rules (platform/label_layout.h), each line and each tab piece a bidi
// paragraph of its own.
//
// Costs: nothing is opened until the first label is drawn or measured, so the line can
// map before any font work. The first font is opened by its file where a known one
// exists (DejaVu Sans, no fontconfig), else by a fontconfig match. A name in simple
// scripts (Latin, Greek, Cyrillic; the readout) whose characters the first font has is
// drawn glyph by glyph from that font alone: no fontconfig, no fribidi, no HarfBuzz.
// Anything else (right-to-left or complex scripts, combining marks, bidi controls,
// characters the font lacks) goes through fribidi and HarfBuzz, loaded at that moment
// (complex_text.h), with fallback fonts found once through fontconfig, loaded then too
// (font_search.h).
// Every byte sequence is drawn literally: invalid UTF-8 as U+FFFD, control characters
// as the font's missing-glyph box, markup as its characters.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/label_layout.h"
#include "platform/types.h"

namespace platform::x11 {

// Destroy it before closing its display: it closes its fonts on that connection.
class TextRenderer {
 public:
  TextRenderer(Display* display, Visual* visual, int pixelHeight = 11);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws `caption` into the width x height area at the drawable's origin, clipped to it.
  // The drawable must have the visual given at construction.
  void DrawLabel(Drawable drawable, int width, int height, std::string_view caption, Rgb color,
                 LabelOptions options = {.centred = true, .wordWrap = true});

  // `drawable` is about to go: the picture kept on it for drawing goes first (once a window
  // has gone, its pictures have gone with it, and freeing one fails).
  void Forget(Drawable drawable);

  // The font as the layout sees it (opens it on first use).
  TextMeasure& Measure();

  // Whether text in `ink` drawn over `paper` may leave a pixel of exactly `colour` (within
  // one level), at any coverage of its anti-aliased edges.
  bool MayLeave(Rgb colour, Rgb ink, Rgb paper);

  // How the first font was opened: its file, and whether that took a fontconfig match.
  std::string FontFile();
  bool OpenedByFontconfig();
  // Whether a fallback font has been looked for through fontconfig.
  bool SearchedFallbacks() const;

  class Fonts;

 private:
  bool Blends(Rgb colour, Rgb ink, Rgb paper);

  // The picture kept on the drawable last drawn into, and the ink's.
  Picture Target(Drawable drawable);
  Picture Ink(Drawable drawable, Rgb colour);

  Display* display_;
  Visual* visual_;
  int pixelHeight_;
  std::unique_ptr<Fonts> fonts_;  // null until first used
  Drawable targetDrawable_ = 0;
  Picture target_ = 0;
  Picture ink_ = 0;  // one pixel, repeated
  Rgb inkColour_{};
  struct Leave {
    Rgb colour, ink, paper;
    bool may;
  };
  std::optional<Leave> lastLeave_;  // MayLeave's last question and answer
};

}  // namespace platform::x11
