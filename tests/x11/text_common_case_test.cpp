// The common case pays for nothing else: a Latin or Cyrillic name and the readout are
// drawn with the first font alone, opened by its file, with no fontconfig fallback
// search and neither fontconfig, HarfBuzz nor fribidi loaded. Its own process, so that no
// other test has loaded them before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/x11/complex_text.h"
#include "platform/x11/font_search.h"
#include "platform/x11/text_renderer.h"
#include "text_test_support.h"
#include "x_server.h"

namespace {

bool Mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

TEST(CommonCase, DrawsLatinAndCyrillicWithTheFirstFontAlone) {
  XServer server;
  ASSERT_NE(server.Display(), nullptr) << "Xvfb did not start";
  Display* d = server.Display();
  platform::x11::TextRenderer renderer(d, DefaultVisual(d, DefaultScreen(d)));
  for (const char* caption : {"Top\r y=123", "Линия разметки\r x=1279", "Ünïcödé — «ñ»\r y=-20"})
    EXPECT_GT(Draw(d, renderer, caption).InkCount(), 20) << caption;
  if (access("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", R_OK) == 0) {
    EXPECT_EQ(renderer.FontFile(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_FALSE(renderer.OpenedByFontconfig());
  }
  EXPECT_FALSE(renderer.SearchedFallbacks());
  EXPECT_FALSE(platform::x11::ComplexText::Loaded());
  for (const char* library : {"libharfbuzz", "libfribidi", "libfontconfig", "libexpat", "libXft"})
    EXPECT_FALSE(Mapped(library)) << library;

  // A Hebrew name loads them (so the checks above can see them).
  EXPECT_GT(Draw(d, renderer, "שלום\r y=123").InkCount(), 20);
  EXPECT_TRUE(platform::x11::ComplexText::Loaded());
  EXPECT_TRUE(Mapped("libharfbuzz"));
  EXPECT_TRUE(Mapped("libfribidi"));
  EXPECT_FALSE(Mapped("libfontconfig")) << "DejaVu Sans has Hebrew: no fallback needed";
  // A Devanagari name needs a fallback font, and loads fontconfig to find it.
  EXPECT_GT(Draw(d, renderer, "नमस्ते\r y=123").InkCount(), 20);
  EXPECT_TRUE(renderer.SearchedFallbacks());
  EXPECT_TRUE(platform::x11::FontSearch::Loaded());
  EXPECT_TRUE(Mapped("libfontconfig"));
}

}  // namespace
