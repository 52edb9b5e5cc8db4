// The label text's own costs, one figure per run of a fresh process (bench/README.md):
//   guideline_text_costs open-file        ms to open the first font by its file
//   guideline_text_costs open-fontconfig  ms to find it by a fontconfig match instead
//                                         (fontconfig loaded and its configuration read)
//   guideline_text_costs memory           private kB: display open; a Latin name and the
//                                         readout drawn; then a Hebrew and Devanagari name
// With LD_PRELOAD=libharfbuzz.so.0:libfribidi.so.0, `memory` shows what linking them would
// cost a line that never needs them.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/x11/font_search.h"
#include "platform/x11/text_renderer.h"

namespace {

long PrivateKb() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  long total = 0, value = 0;
  while (std::getline(in, line))
    if (std::sscanf(line.c_str(), "Private_Clean: %ld", &value) == 1 ||
        std::sscanf(line.c_str(), "Private_Dirty: %ld", &value) == 1)
      total += value;
  return total;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

void DrawInto(Display* d, platform::x11::TextRenderer& text, const char* caption) {
  const int screen = DefaultScreen(d);
  const Pixmap pixmap = XCreatePixmap(d, RootWindow(d, screen), 70, 60, DefaultDepth(d, screen));
  text.DrawLabel(pixmap, 70, 60, caption, {0, 0, 0});
  XSync(d, False);
  XFreePixmap(d, pixmap);
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  auto text = std::make_unique<platform::x11::TextRenderer>(d, visual);
  if (std::strcmp(mode, "open-file") == 0) {
    const auto start = std::chrono::steady_clock::now();
    const std::string file = text->FontFile();
    std::printf("%.3f ms %s%s\n", Ms(start), file.c_str(),
                text->OpenedByFontconfig() ? " (by fontconfig: no known file)" : "");
  } else if (std::strcmp(mode, "open-fontconfig") == 0) {
    const auto start = std::chrono::steady_clock::now();
    const platform::x11::FontSearch* search = platform::x11::FontSearch::Get();
    const auto font = search ? search->Match("sans-serif", 11) : std::nullopt;
    std::printf("%.3f ms %s\n", Ms(start), font ? font->file.c_str() : "(none)");
  } else if (std::strcmp(mode, "memory") == 0) {
    const long base = PrivateKb();
    DrawInto(d, *text, "Top\r y=123");
    const long common = PrivateKb();
    DrawInto(d, *text, "שלום नमस्ते\r y=123");
    const long complex = PrivateKb();
    std::printf("display open %ld kB, +common case %ld kB, +complex name %ld kB\n", base,
                common - base, complex - common);
  } else {
    std::fprintf(stderr, "usage: %s open-file|open-fontconfig|memory\n", argv[0]);
    return 2;
  }
  text.reset();  // before the display it uses
  XCloseDisplay(d);
  return 0;
}
