// What the simulated windows show: their painted pixels, the screen composed from them,
// and the text their labels lay out.
#include <algorithm>
#include <string>

#include "platform/headless/headless_backend.h"

namespace platform::headless {

namespace {

// A window's client area as OnPaint draws on it.
class PixelCanvas final : public Canvas {
 public:
  PixelCanvas(std::vector<Rgb>& pixels, int width, int height)
      : pixels_(pixels), width_(width), height_(height) {}

  void FillRect(const Rect& r) override {
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height_); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, width_); ++x)
        pixels_[static_cast<std::size_t>(y) * width_ + x] = Brush.Color;
  }

 private:
  std::vector<Rgb>& pixels_;
  int width_, height_;
};

std::uint8_t Blend(std::uint8_t src, std::uint8_t dst, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((src * alpha + dst * (255 - alpha) + 127) / 255);
}

// Characters, not bytes: a UTF-8 continuation byte adds nothing.
int CharCount(std::string_view text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (text[i] == '\t') {
      do lines.back() += ' ';
      while (CharCount(lines.back()) % 8 != 0);
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Greedy wrap between words; a word wider than the line stays whole on a line of its own.
void WrapInto(const std::string& line, int maxChars, std::vector<std::string>& out) {
  std::string current;
  bool first = true;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(start, end - start);
    if (first) {
      current = word;
      first = false;
    } else if (CharCount(current) + 1 + CharCount(word) > maxChars) {
      out.push_back(current);
      current = word;
    } else {
      current += " " + word;
    }
    start = end + 1;
  }
  out.push_back(current);
}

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
  const int width = std::max(w.Width(), 0), height = std::max(w.Height(), 0);
  w.pixels.assign(static_cast<std::size_t>(width) * height, Resolve(w.form->GetColor()));
  PixelCanvas canvas(w.pixels, width, height);
  w.form->NativePaint(canvas);
  w.needsPaint = false;
}

Rgb HeadlessBackend::PixelAt(NativeHandle window, int x, int y) const {
  const Window& w = Get(window);
  return w.pixels.at(static_cast<std::size_t>(y) * w.Width() + x);
}

bool HeadlessBackend::InsideShape(const Window& w, Point screen) const {
  if (w.region == 0) return true;
  const Rect& e = regions_.at(w.region).rect;
  const double rx = (e.Right - e.Left) / 2.0, ry = (e.Bottom - e.Top) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (screen.x - w.bounds.Left + 0.5 - (e.Left + rx)) / rx;
  const double dy = (screen.y - w.bounds.Top + 0.5 - (e.Top + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

Rgb HeadlessBackend::ScreenPixel(int x, int y) const {
  Rgb colour = DesktopColor;
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    const Window& w = windows_.at(*it);
    if (!w.visible || x < w.bounds.Left || x >= w.bounds.Right || y < w.bounds.Top ||
        y >= w.bounds.Bottom || !InsideShape(w, {x, y}))
      continue;
    const std::size_t i =
        static_cast<std::size_t>(y - w.bounds.Top) * w.Width() + (x - w.bounds.Left);
    const Rgb src = i < w.pixels.size() ? w.pixels[i] : Resolve(w.form->GetColor());
    // A layered window that never got its attributes is drawn opaque, as on a system
    // without layering.
    if (w.layeredAttributesSet && w.colorKey && src == *w.colorKey) continue;
    if (w.layeredAttributesSet && w.alpha)
      colour = {Blend(src.r, colour.r, *w.alpha), Blend(src.g, colour.g, *w.alpha),
                Blend(src.b, colour.b, *w.alpha)};
    else
      colour = src;
  }
  return colour;
}

std::vector<std::string> HeadlessBackend::DisplayedLines(NativeHandle window) const {
  const Window& w = Get(window);
  const auto& labels = w.form->Labels();
  if (labels.empty()) return {};
  const Label& label = *labels.back();
  std::vector<std::string> shown;
  for (const std::string& line : SplitLines(label.Caption())) {
    if (label.Resource().wordWrap)
      WrapInto(line, std::max(w.Width() / CharAdvance, 1), shown);
    else
      shown.push_back(line);
  }
  return shown;
}

}  // namespace platform::headless
