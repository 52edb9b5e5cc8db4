// What the simulated windows show: their painted pixels, the screen composed from them,
// and the text their labels lay out.
#include <algorithm>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/label_layout.h"

namespace platform::headless {

namespace {

// A window's client area as OnPaint draws on it.
class PixelCanvas final : public Canvas {
 public:
  // Keeps a reference to `pixels`, which must hold width x height elements and outlive the canvas.
  PixelCanvas(std::vector<Rgb>& pixels, int width, int height)
      : pixels_(pixels), width_(width), height_(height) {}

  void FillRect(const Rect& r) override {
    // Clipped to the canvas, with the right and bottom edges excluded: on a canvas 4 wide, a
    // rectangle from -3 to 5 fills x from 0 to 3. An empty or inverted rectangle fills nothing.
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height_); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, width_); ++x)
        pixels_[static_cast<std::size_t>(y) * width_ + x] = Brush.Color;
  }

 private:
  std::vector<Rgb>& pixels_;
  int width_, height_;
};

std::uint8_t Blend(std::uint8_t src, std::uint8_t dst, std::uint8_t alpha) {
  // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 is 38300 / 255, about 150.2,
  // and gives 150. Alpha 255 yields exactly `src` and alpha 0 exactly `dst`.
  return static_cast<std::uint8_t>((src * alpha + dst * (255 - alpha) + 127) / 255);
}

// The nominal font: every character (not byte: a UTF-8 continuation byte adds nothing)
// is CharAdvance pixels wide.
class FixedMeasure final : public TextMeasure {
 public:
  int Width(std::string_view text) override {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n * HeadlessBackend::CharAdvance;
  }
  int LineHeight() override { return HeadlessBackend::LineHeight; }
  int AverageCharWidth() override { return HeadlessBackend::CharAdvance; }
};

}  // namespace

Rgb HeadlessBackend::Resolve(Color color) {
  switch (color.kind) {
    case Color::Kind::BtnFace:
      return {240, 240, 240};
    case Color::Kind::InfoBk:
      return {255, 255, 225};
    case Color::Kind::WindowText:
      return {0, 0, 0};
    case Color::Kind::Rgb:
      break;
  }
  return color.rgb;
}

void HeadlessBackend::Paint(Window& w) {
  // Negative sizes are clamped to 0, as they would turn into huge counts when converted to size_t.
  const int width = std::max(w.Width(), 0), height = std::max(w.Height(), 0);
  // Resizes the buffer to the current client area and lays down the form's background, over which
  // NativePaint then draws.
  w.pixels.assign(static_cast<std::size_t>(width) * height, Resolve(w.form->GetColor()));
  PixelCanvas canvas(w.pixels, width, height);
  w.form->NativePaint(canvas);
  w.needsPaint = false;
}

Rgb HeadlessBackend::PixelAt(NativeHandle window, int x, int y) const {
  const Window& w = Get(window);
  // Only the combined index is checked, so x must lie within the width: in a window 10 wide, (12,
  // 0) would read pixel (2, 1).
  return w.pixels.at(static_cast<std::size_t>(y) * w.Width() + x);
}

bool HeadlessBackend::InsideShape(const Window& w, Point screen) const {
  if (w.region == 0) return true;
  const std::vector<RowSpan>& rows = regions_.at(w.region).rows;
  // The rows of a region are relative to the window's top-left corner, so the shape moves with the
  // window.
  const int x = screen.x - w.bounds.Left, y = screen.y - w.bounds.Top;
  return std::any_of(rows.begin(), rows.end(),
                     [&](const RowSpan& r) { return r.y == y && x >= r.left && x < r.right; });
}

Rgb HeadlessBackend::ScreenPixel(int x, int y) const {
  Rgb colour = DesktopColor;
  // Goes from the bottom window to the top one, so each blends with or replaces what lies beneath
  // it.
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    const Window& w = windows_.at(*it);
    if (!w.visible || x < w.bounds.Left || x >= w.bounds.Right || y < w.bounds.Top ||
        y >= w.bounds.Bottom || !InsideShape(w, {x, y}))
      continue;
    const std::size_t i =
        static_cast<std::size_t>(y - w.bounds.Top) * w.Width() + (x - w.bounds.Left);
    // A window not yet painted, or enlarged since, may have no pixel at this index; its background
    // colour stands in.
    const Rgb src = i < w.pixels.size() ? w.pixels[i] : Resolve(w.form->GetColor());
    // A layered window that never got its attributes is drawn opaque, as on a system
    // without layering.
    if (w.layeredAttributesSet && w.colorKey && src == *w.colorKey) continue;
    // The key was tested first, so a pixel in the key colour shows what is below in full, whatever
    // the alpha.
    if (w.layeredAttributesSet && w.alpha)
      colour = {Blend(src.r, colour.r, *w.alpha), Blend(src.g, colour.g, *w.alpha),
                Blend(src.b, colour.b, *w.alpha)};
    else
      colour = src;
  }
  return colour;
}

std::vector<LabelLine> HeadlessBackend::LabelLayout(NativeHandle window) const {
  const Window& w = Get(window);
  const auto& labels = w.form->Labels();
  if (labels.empty()) return {};
  const Label& label = *labels.back();
  FixedMeasure measure;
  // Laid out afresh from the current caption and window size, so the result does not depend on the
  // last paint.
  return LayOutLabel(label.Caption(), w.Width(), w.Height(),
                     {.centred = label.Resource().centred, .wordWrap = label.Resource().wordWrap},
                     measure);
}

std::vector<std::string> HeadlessBackend::DisplayedLines(NativeHandle window) const {
  std::vector<std::string> shown;
  FixedMeasure measure;
  for (const LabelLine& line : LabelLayout(window)) {
    std::string text;
    // Counts the character cells already written. After "ab" it is 2; a run that starts 48 pixels
    // into the line is at column 8, so 6 blanks go in before it. Runs must come from left to right
    // without overlap, or the number of blanks would be negative.
    int columns = 0;
    for (const LabelRun& run : line.runs) {
      // A tab stop shows as the blanks up to it.
      const int column = (run.x - line.x) / CharAdvance;
      text.append(static_cast<std::size_t>(column - columns), ' ');
      text += run.text;
      columns = column + measure.Width(run.text) / CharAdvance;
    }
    shown.push_back(std::move(text));
  }
  return shown;
}

}  // namespace platform::headless
