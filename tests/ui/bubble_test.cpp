// The info bubble: its shape, size and translucency, its text, and clicks on it.
#include <cstdlib>

#include "tests/ui/program_session.h"

namespace guideline_test {
namespace {

using platform::headless::HeadlessBackend;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// About half way between the bubble's colour and what lies under it.
void ExpectHalfBlend(platform::Rgb shown, platform::Rgb over, platform::Rgb under) {
  // The tolerance of 1 covers rounding, since an alpha of 127 is not exactly half of 255. With 0
  // over 255 the blend gives 128, but the halved sum gives 127.
  EXPECT_LE(std::abs(shown.r - (over.r + under.r) / 2), 1);
  EXPECT_LE(std::abs(shown.g - (over.g + under.g) / 2), 1);
  EXPECT_LE(std::abs(shown.b - (over.b + under.b) / 2), 1);
}

TEST_F(ProgramTest, TheBubbleIsAHalfTransparentEllipse70By60) {
  RunStarted({"0", "200"}, [&] {
    EXPECT_EQ(BubbleWindow().Width(), 70);
    EXPECT_EQ(BubbleWindow().Height(), 60);
    EXPECT_EQ(system.WindowShape(Bubble().Handle()), (platform::Rect{0, 0, 70, 60}));
    EXPECT_TRUE(BubbleWindow().layeredAttributesSet);
    // Both flags given: the alpha and the colour key are set.
    EXPECT_EQ(BubbleWindow().alpha, std::optional<std::uint8_t>(127));
    // On Windows, pixels of the key colour in a layered window are not drawn at all, whatever the
    // alpha.
    EXPECT_EQ(BubbleWindow().colorKey, std::optional<platform::Rgb>(guideline::Silver));

    // clInfoBk names a system colour, so it has to be resolved before it can be compared with a
    // pixel.
    const platform::Rgb face = HeadlessBackend::Resolve(platform::clInfoBk);
    // The window's own pixel is still the plain face colour; the blend appears only in the screen
    // pixel read below.
    EXPECT_EQ(system.PixelAt(Bubble().Handle(), 35, 30), face);
    const Point centre = BubbleCentre();
    ExpectHalfBlend(system.ScreenPixel(centre.x, centre.y), face, HeadlessBackend::DesktopColor);
    // Outside the ellipse what lies under the bubble shows unchanged.
    const platform::Rect b = BubbleWindow().bounds;
    EXPECT_EQ(system.ScreenPixel(b.Left, b.Top), HeadlessBackend::DesktopColor);
    // Right and Bottom lie just past the window, so its last pixel is one less in each direction.
    EXPECT_EQ(system.ScreenPixel(b.Right - 1, b.Bottom - 1), HeadlessBackend::DesktopColor);
    // The point is inside the bounding box but outside the ellipse, so the bubble must not take
    // the click.
    EXPECT_FALSE(system.Click(platform::MouseButton::mbLeft, {b.Left + 1, b.Top + 1}));
  });
}

TEST_F(ProgramTest, ARefusedShapeLeavesTheBubbleRectangularAndEverythingElseAsUsual) {
  // Set before the program starts, because the bubble asks for its shape during start-up.
  system.SetRefuseWindowRegions(true);
  RunStarted({"0", "200"}, [&] {
    EXPECT_EQ(system.WindowShape(Bubble().Handle()), std::nullopt);
    EXPECT_TRUE(ui::InfoReady);
    EXPECT_TRUE(BubbleWindow().layeredAttributesSet);
    const platform::Rect b = BubbleWindow().bounds;
    // The same corner that shows the bare desktop with the ellipse is now part of the bubble, so
    // it must be blended like the centre.
    ExpectHalfBlend(system.ScreenPixel(b.Left, b.Top), HeadlessBackend::Resolve(platform::clInfoBk),
                    HeadlessBackend::DesktopColor);
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre("y=200"));
  });
  // The refused region was deleted at once: the fixture finds no leak.
}

struct TranslucencyCase {
  const char* name;
  friend void PrintTo(const TranslucencyCase& c, std::ostream* os) { *os << c.name; }
  // The bubble turns translucent only if the library loads and also has the function. frees
  // follows the library alone: with the function missing, both loads must still be released, and
  // with the library missing there is nothing to release.
  bool user32, exportPresent;
  bool bubbleTranslucent;
  int frees;
};

// ProgramTest already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class OptionalTranslucency : public ProgramTest,
                             public ::testing::WithParamInterface<TranslucencyCase> {};

TEST_P(OptionalTranslucency, IsSkippedSilentlyWhenMissingAndTheLibraryIsAlwaysReleased) {
  const TranslucencyCase& c = GetParam();
  system.SetUser32Loadable(c.user32);
  system.SetLayeredExportPresent(c.exportPresent);
  RunStarted({"0", "200", "Top"}, [&] {
    EXPECT_EQ(BubbleWindow().layeredAttributesSet, c.bubbleTranslucent);
    // The line window asks too, but it is not layered: it stays opaque.
    EXPECT_FALSE(LineWindow().layeredAttributesSet);
    // One attempt for each window. Failed loads count too, so the number is 2 even when the
    // library is missing.
    EXPECT_EQ(system.LibraryLoads(), 2);
    EXPECT_EQ(system.LibraryFrees(), c.frees);
    EXPECT_EQ(system.LastLoadErrorMode(), platform::SEM_NOOPENFILEERRORBOX);
    // The program runs on as usual.
    EXPECT_TRUE(BubbleWindow().visible);
    // The blank before y belongs to the readout that follows a name; without a name the line is
    // just "y=200".
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre("Top", " y=200"));
    EXPECT_TRUE(LineHasFocus());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Availability, OptionalTranslucency,
    ::testing::Values(TranslucencyCase{"Available", true, true, true, 2},
                      TranslucencyCase{"FunctionMissing", true, false, false, 2},
                      TranslucencyCase{"LibraryMissing", false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, TheBubblesHintShowsBelowTheRestingPointerAndGoesAfterAWhileOrAKey) {
  RunStarted({"0", "200"}, [&] {
    const Point on = BubbleCentre();
    const platform::headless::HintShown hint{"Правая кнопка мыши - меню", {on.x, on.y + 20}};
    system.MovePointer(on);
    // Together with the single millisecond below, this pins the delay at exactly 500 ms.
    system.AdvanceTime(499);
    EXPECT_EQ(system.Hint(), std::nullopt);
    system.AdvanceTime(1);
    EXPECT_EQ(system.Hint(), hint);
    EXPECT_TRUE(LineHasFocus()) << "the hint takes no focus";
    system.AdvanceTime(2500);
    EXPECT_EQ(system.Hint(), std::nullopt);

    system.MovePointer({on.x, 600});  // leaves, and comes back
    system.MovePointer(on);
    system.AdvanceTime(500);
    EXPECT_EQ(system.Hint(), hint);
    // The key moves the line, and the bubble with it, by 10 pixels. The pointer was at the centre
    // of a bubble 60 high, so it is still over it, and the long wait below shows that resting
    // there does not bring the hint back.
    EXPECT_TRUE(system.PressKey(platform::VK_DOWN));
    EXPECT_EQ(system.Hint(), std::nullopt);
    system.AdvanceTime(5000);
    EXPECT_EQ(system.Hint(), std::nullopt);
  });
}

TEST_F(ProgramTest, TheLineWindowsTranslucencyRequestChangesNothing) {
  RunStarted({"1", "500"}, [&] {
    // Both windows asked; only the bubble, created layered, took it.
    EXPECT_EQ(system.LayeredCalls(), 2);
    EXPECT_EQ(LineWindow().exStyle & platform::WS_EX_LAYERED, 0u);
    EXPECT_NE(BubbleWindow().exStyle & platform::WS_EX_LAYERED, 0u);
    EXPECT_FALSE(LineWindow().layeredAttributesSet);
  });
}

struct TextCase {
  const char* name;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
  std::string lineName;
  // One string for each displayed line, with the readout last.
  std::vector<std::string> shown;
};

class BubbleText : public ProgramTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BubbleText, ShowsTheNameAsPlainTextWrappedBetweenWords) {
  const TextCase& c = GetParam();
  RunStarted({"0", "50", c.lineName}, [&] {
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAreArray(c.shown));
  });
}

// The nominal font fits 11 characters into the bubble's 70 pixels.
INSTANTIATE_TEST_SUITE_P(
    Names, BubbleText,
    ::testing::Values(TextCase{"Ampersand", "a&b", {"a&b", " y=50"}},
                      TextCase{"DoubleAmpersand", "&&x", {"&&x", " y=50"}},
                      TextCase{"WrapsAtBlanks", "один два три", {"один два", "три", " y=50"}},
                      TextCase{"LongWordUnbroken", "Горизонтальная", {"Горизонтальная", " y=50"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClickCase {
  const char* name;
  friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
  platform::MouseButton button;
};

class BubbleClick : public ProgramTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BubbleClick, GivesTheFocusBackToTheLine) {
  RunStarted({"0", "200"}, [&] {
    // The line has the focus after the start, so it must lose it first; otherwise the check after
    // the click would pass even if the click did nothing.
    system.ActivateOtherApplication();
    ASSERT_TRUE(system.Click(GetParam().button, BubbleCentre()));
    EXPECT_TRUE(LineHasFocus());
    EXPECT_TRUE(system.Menus().empty());
    ExpectLineAt(0, 200);
    // The arrow keys work at once.
    EXPECT_TRUE(system.PressKey(platform::VK_DOWN));
    // A plain arrow key moves the line by 10 pixels, from 200 to 210.
    ExpectLineAt(0, 210);
  });
}

// The right button is left out because it opens the menu, which this test requires to stay closed.
INSTANTIATE_TEST_SUITE_P(Buttons, BubbleClick,
                         ::testing::Values(ClickCase{"Left", platform::MouseButton::mbLeft},
                                           ClickCase{"Middle", platform::MouseButton::mbMiddle}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, ARightClickOnTheBubbleFocusesTheLineThenOpensTheMenuAtThePointer) {
  RunStarted({"0", "200"}, [&] {
    system.ActivateOtherApplication();
    const Point at = BubbleCentre();
    bool focusedWhileOpen = false;
    // Has to be arranged before the click, which opens the menu and returns only once it is
    // closed. The callback runs while the menu is open, and only there can the test see that the
    // focus came first; the check after the click would also pass if the line got it on closing.
    system.DismissMenu([&] { focusedWhileOpen = LineHasFocus(); });
    ASSERT_TRUE(system.Click(platform::MouseButton::mbRight, at));
    EXPECT_TRUE(focusedWhileOpen);
    ASSERT_EQ(system.Menus().size(), 1u);
    EXPECT_EQ(system.Menus()[0].at, at);
    EXPECT_TRUE(LineHasFocus());
    ExpectLineAt(0, 200);
  });
}

}  // namespace
}  // namespace guideline_test
