// Bidirectional text and shaping for the X11 backend's labels, with fribidi and HarfBuzz
// loaded only when a name first needs them (dlopen): linked, they and what they pull in
// (GLib, graphite2, PCRE2) would cost every line at start-up and in memory, while a Latin
// or Cyrillic name never calls them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/x11/font_face.h"

namespace platform::x11 {

// One piece of a paragraph, in one font and one direction, in logical order.
struct TextItem {
  std::size_t start = 0, length = 0;
  FontFace* font = nullptr;
  bool rightToLeft = false;
};

// A glyph placed relative to the paragraph's pen origin (x right, y down from the baseline).
struct PlacedGlyph {
  FontFace* font = nullptr;
  unsigned glyph = 0;
  int x = 0, y = 0;
};

class ComplexText {
 public:
  // Loads the two libraries at the first call; null when HarfBuzz cannot be loaded (the
  // caller then draws glyph by glyph). fribidi missing only loses the bidi ordering.
  static ComplexText* Get();
  // Whether the libraries have been loaded in this process (for the cost measurements).
  static bool Loaded();

  // Embedding levels of one paragraph (UAX #9, direction from its first strong
  // character); all 0 when fribidi is missing.
  std::vector<std::uint8_t> Levels(const std::vector<char32_t>& text) const;
  // Shapes each item (visual order given) and returns its glyphs and the total advance.
  int Shape(const std::vector<char32_t>& text, const std::vector<TextItem>& visualItems,
            std::vector<PlacedGlyph>& out) const;

  struct Api;
  ~ComplexText();

 private:
  explicit ComplexText(std::unique_ptr<Api> api);
  std::unique_ptr<Api> api_;
};

}  // namespace platform::x11
