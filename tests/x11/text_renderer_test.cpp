// The X11 backend's label text on a private Xvfb: every script renders, right-to-left
// text is ordered, complex scripts are shaped, missing glyphs come from a fallback font,
// each line is its own paragraph, hostile names draw without a crash, and no font's
// glyphs stand in for another's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <X11/Xutil.h>  // after gtest: Xlib defines None and Bool
#include "platform/x11/text_renderer.h"
#include "text_test_support.h"
#include "x_server.h"

namespace {

using platform::x11::TextRenderer;

class TextRendering : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new XServer;
    ASSERT_NE(server->Display(), nullptr) << "Xvfb did not start";
    Display* d = server->Display();
    renderer = new TextRenderer(d, DefaultVisual(d, DefaultScreen(d)), 11);
  }
  static void TearDownTestSuite() {
    delete renderer;
    delete server;
  }
  void SetUp() override { ASSERT_NE(server->Display(), nullptr); }

  static Render Draw(std::string_view caption, int width = 70, int height = 60,
                     platform::LabelOptions options = {.centred = true, .wordWrap = true}) {
    Render r = ::Draw(server->Display(), *renderer, caption, width, height, options);
    // GUIDELINE_TEXT_SNAPSHOTS=folder keeps every render as a PGM, to look at.
    if (const char* folder = std::getenv("GUIDELINE_TEXT_SNAPSHOTS"))
      r.Save(std::string(folder) + "/" + std::to_string(++snapshots) + ".pgm");
    return r;
  }
  static int Width(std::string_view text) { return renderer->Measure().Width(text); }
  static int LineHeight() { return renderer->Measure().LineHeight(); }

  static inline XServer* server = nullptr;
  static inline TextRenderer* renderer = nullptr;
  static inline int snapshots = 0;
};

// One character below U+10000 in UTF-8.
std::string Utf8(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) return {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  return {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

// Characters no font has: each shows the first font's missing-glyph box.
std::string Boxes(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\u0378";
  return s;
}

TEST_F(TextRendering, EveryScriptShowsItsOwnGlyphsInsideTheLabel) {
  struct Case {
    const char* name;
    std::string text;
    int characters;  // for the boxes it must not be
  } cases[] = {
      {"Latin", "Top", 3},
      {"Cyrillic", "Линия", 5},
      {"Arabic", "سلام", 4},
      {"Hebrew", "שלום", 4},
      {"Devanagari", "नमस्ते", 6},
      {"CombiningMarks", "e\u0301\u0323a\u0308", 5},
      {"Emoji", "\U0001F600\U0001F680", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Render r = Draw(c.text);
    EXPECT_GT(r.InkCount(), 10);
    EXPECT_NE(r.grey, Draw(Boxes(c.characters)).grey) << "drawn as missing-glyph boxes";
    const Render::Box box = r.InkBox();
    EXPECT_GT(box.left, 5);
    EXPECT_LT(box.right, 64);
    // Centred both ways, to a pixel or two of the glyphs' own margins.
    EXPECT_NEAR((box.left + box.right) / 2.0, 34.5, 3.0);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 29.5, 4.0);
  }
}

TEST_F(TextRendering, RightToLeftTextRunsFromTheRight) {
  const platform::LabelOptions left{};  // from the top-left corner
  const Render alefBet = Draw("אב", 70, 20, left);
  const Render bet = Draw("ב", 70, 20, left);
  const Render alef = Draw("א", 70, 20, left);
  // The second letter, bet, is drawn first from the left.
  const std::vector<int> both = alefBet.Columns(0, 20), first = bet.Columns(0, 20);
  const int betWidth = Width("ב");
  EXPECT_EQ(std::vector<int>(both.begin(), both.begin() + betWidth - 1),
            std::vector<int>(first.begin(), first.begin() + betWidth - 1));
  EXPECT_NE(alefBet.grey, Draw("בא", 70, 20, left).grey);
  EXPECT_GT(alef.InkCount(), 5);
}

TEST_F(TextRendering, ComplexScriptsAreShaped) {
  // Lam-alef is one ligature; a Devanagari conjunct is narrower than its three letters.
  EXPECT_LT(Width("لا"), Width("ل") + Width("ا"));
  EXPECT_LT(Width("क्ष"), Width("क") + Width("्") + Width("ष"));
  // A combining mark adds no width and stands above its letter.
  EXPECT_EQ(Width("e\u0301"), Width("e"));
  EXPECT_LT(Draw("e\u0301").InkBox().top, Draw("e").InkBox().top);
}

// A name's bidirectional controls stay in the name's line: the coordinate line below is
// drawn exactly as without them, and as it is drawn alone.
TEST_F(TextRendering, EachLineIsItsOwnParagraph) {
  const int h = LineHeight();
  const int top = (60 - 2 * h) / 2, aloneTop = (60 - h) / 2;
  const Render plain = Draw("abc\r y=123");
  const std::vector<int> alone = Draw(" y=123").Columns(aloneTop, aloneTop + h);
  for (const char* control : {"\u202E", "\u202B", "\u2067"}) {
    SCOPED_TRACE(control);
    const Render r = Draw(std::string(control) + "abc\r y=123");
    EXPECT_TRUE(r.SameRows(plain, top + h, 60));
    EXPECT_EQ(r.Columns(top + h, top + 2 * h), alone);
  }
  // Within its own line the override does reverse the name.
  EXPECT_TRUE(Draw("\u202Eabc\r y=123").SameRows(Draw("cba\r y=123"), 0, top + h));
}

TEST_F(TextRendering, HostileNamesDrawLiterallyWithoutACrash) {
  std::string words;
  for (int i = 0; i < 33334; ++i) words += "ab ";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"OneWordOf100000", std::string(100000, 'W')},
      {"WordsOf100000", words},
      {"EmojiOf100000Bytes",
       [] {
         std::string s;
         for (int i = 0; i < 25000; ++i) s += "\U0001F600";
         return s;
       }()},
      {"InvalidUtf8",
       "\xff\xfe\xc0\x80"
       "abc\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82"},
      {"ControlCharacters", std::string("a\x01\x02\x1b[31m\x7f\xc2\x85z")},
      {"Markup", "<b>x</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(Draw(c.text).InkCount(), 10);
  }
  // Markup is text: the tags show.
  EXPECT_GT(Width("<b>x</b>"), 4 * Width("x"));
}

// Each font keeps the glyphs it has drawn, in a glyph set of its own: a caption comes out
// the same from a renderer that has drawn nothing before it as from one that has drawn
// other fonts' glyphs (of the same numbers in their own fonts) in between, or while a
// renderer of another size has drawn the same characters. A cache or glyph set shared
// between fonts or sizes would show one font's glyph for another's.
TEST_F(TextRendering, ACaptionDrawsTheSameWhateverWasDrawnBefore) {
  Display* d = server->Display();
  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  // Many of the first font's glyphs, a line each, in scripts it draws glyph by glyph: every
  // line is laid out, so all of them are uploaded, drawn or not, and their numbers cover
  // those of the fallback fonts' glyphs drawn here.
  std::string alphabet = "Top y=123";
  for (char32_t c = 0x21; c < 0x2000; ++c)
    if ((c < 0x7F || c >= 0xA0) && (c < 0x300 || c >= 0x370) && (c < 0x483 || c >= 0x48A) &&
        (c < 0x590 || c >= 0x1E00))
      alphabet += "\r" + Utf8(c);
  const std::string latin = "Top\r y=123", devanagari = "नमस्ते क्ष ष्ट्र",
                    emoji = "\U0001F600\U0001F680\u2654";
  struct Step {
    int size;
    const std::string& caption;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"another size between",
       {{11, latin}, {16, latin}, {11, latin}, {16, alphabet}, {11, alphabet}}},
      {"fallback fonts between",
       {{11, devanagari}, {11, emoji}, {11, alphabet}, {11, devanagari}, {11, emoji}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextRenderer small(d, visual, 11), large(d, visual, 16);
    for (const Step& step : c.steps) {
      const Render drawn = ::Draw(d, step.size == 11 ? small : large, step.caption, 240, 40);
      TextRenderer alone(d, visual, step.size);
      const Render fresh = ::Draw(d, alone, step.caption, 240, 40);
      EXPECT_GT(fresh.InkCount(), 10);
      EXPECT_EQ(drawn.grey, fresh.grey) << step.size << " px: " << step.caption;
    }
  }
}

// The bubble's window has a 32-bit ARGB visual (translucency under a compositor): text
// drawn on a half-transparent background comes out opaque.
TEST_F(TextRendering, DrawsOpaqueTextOnAnArgbSurface) {
  Display* d = server->Display();
  XVisualInfo argb;
  ASSERT_TRUE(XMatchVisualInfo(d, DefaultScreen(d), 32, TrueColor, &argb)) << "no ARGB visual";
  TextRenderer text(d, argb.visual, 11);
  const Pixmap pixmap = XCreatePixmap(d, RootWindow(d, DefaultScreen(d)), 70, 60, 32);
  const GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XSetForeground(d, gc, 0x80FFFFE1);  // tooltip yellow, half transparent (premultiplied later)
  XFillRectangle(d, pixmap, gc, 0, 0, 70, 60);
  text.DrawLabel(pixmap, 70, 60, "Top\r y=123", {0, 0, 0});
  XImage* image = XGetImage(d, pixmap, 0, 0, 70, 60, AllPlanes, ZPixmap);
  int opaqueInk = 0, untouched = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 70; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      opaqueInk += pixel == 0xFF000000;
      untouched += pixel == 0x80FFFFE1;
    }
  XDestroyImage(image);
  XFreeGC(d, gc);
  XFreePixmap(d, pixmap);
  EXPECT_GT(opaqueInk, 20);
  EXPECT_GT(untouched, 70 * 60 - 400);
}

// The bubble's pixels are read back only where its colour key may show. Every colour that X
// leaves on the edges of text in ink over paper must be one that MayLeave admits, or a
// pixel of the key would be drawn and not cut out; and black on the tooltip yellow leaves
// nothing near the silver key, so the bubble's readout needs no read-back.
TEST_F(TextRendering, MayLeaveAdmitsEveryColourTheTextLeavesAndNoOther) {
  Display* d = server->Display();
  const int screen = DefaultScreen(d);
  struct Case {
    const char* name;
    platform::Rgb ink, paper;
  };
  const Case cases[] = {
      {"black on the tooltip yellow", {0, 0, 0}, {255, 255, 225}},
      {"black on white", {0, 0, 0}, {255, 255, 255}},
      {"blue on silver", {0, 0, 255}, {192, 192, 192}},
      {"white on dark green", {255, 255, 255}, {0, 64, 0}},
  };
  const auto pixelOf = [](platform::Rgb c) {
    return static_cast<unsigned long>(c.r) << 16 | static_cast<unsigned long>(c.g) << 8 | c.b;
  };
  for (const Case& c : cases) {
    const Pixmap pixmap = XCreatePixmap(d, RootWindow(d, screen), 70, 60, 24);
    const GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XSetForeground(d, gc, pixelOf(c.paper));
    XFillRectangle(d, pixmap, gc, 0, 0, 70, 60);
    renderer->DrawLabel(pixmap, 70, 60, "Top\r y=123 Жж", c.ink);
    XImage* image = XGetImage(d, pixmap, 0, 0, 70, 60, AllPlanes, ZPixmap);
    std::set<std::tuple<int, int, int>> left;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 70; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        left.insert({static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                     static_cast<int>(pixel & 0xFF)});
      }
    XDestroyImage(image);
    XFreeGC(d, gc);
    XFreePixmap(d, pixmap);
    EXPECT_GT(left.size(), 4u) << c.name << ": anti-aliased edges, not ink and paper only";
    for (const auto& [r, g, b] : left) {
      const platform::Rgb colour{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b)};
      EXPECT_TRUE(renderer->MayLeave(colour, c.ink, c.paper))
          << c.name << ": X left (" << r << ", " << g << ", " << b << ")";
    }
  }
  EXPECT_FALSE(renderer->MayLeave({192, 192, 192}, {0, 0, 0}, {255, 255, 225}))
      << "the classic bubble never shows the silver key";
  EXPECT_FALSE(renderer->MayLeave({0, 0, 255}, {0, 0, 0}, {255, 255, 255}));
  EXPECT_TRUE(renderer->MayLeave({128, 128, 128}, {0, 0, 0}, {255, 255, 255}));
}

}  // namespace
