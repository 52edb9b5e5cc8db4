// The line window: arrow keys, wrap-around, dragging, painting.
#include <string>

#include "tests/ui/program_session.h"

namespace guideline_test {
namespace {

using ::testing::ElementsAre;
using Kind = platform::headless::Call::Kind;
using platform::ssAlt;
using platform::ssCtrl;
using platform::ssShift;
using platform::VK_DOWN;
using platform::VK_LEFT;
using platform::VK_RIGHT;
using platform::VK_UP;
// Windows gives letter keys the code of their capital letter. This one stands for a key that has
// no meaning to the line.
constexpr int VK_A = 'A';

// A vertical line is read at its right side, three pixels past its left edge, so a left of 510
// gives "x=513". A horizontal line is read at its top, with nothing added.
std::string ReadoutOf(bool vertical, int left, int top) {
  return vertical ? "x=" + std::to_string(left + 3) : "y=" + std::to_string(top);
}

// The first argument is the orientation, "1" for vertical and "0" for horizontal, and the second
// is the starting position. The remaining fields hold the key to press and where the line and the
// bubble must be afterwards.
struct KeyCase {
  const char* name;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  int key;
  platform::ShiftState shift;
  int left, top;
  Point bubble;
};

class KeyPress : public ProgramTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyPress, MovesTheLineAlongItsAxisAndBringsTheBubble) {
  const KeyCase& c = GetParam();
  const bool vertical = c.args[0] == "1";
  RunStarted(c.args, [&] {
    // ASSERT leaves only this lambda when it fails. RunStarted still gets control back and can
    // finish the session.
    ASSERT_TRUE(system.PressKey(c.key, c.shift));
    ExpectLineAt(c.left, c.top);
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()),
                ElementsAre(ReadoutOf(vertical, c.left, c.top)));
    ExpectBubbleAt(c.bubble.x, c.bubble.y);
    EXPECT_TRUE(LineHasFocus());
  });
}

// A plain arrow moves 10 pixels, Shift makes it 5 and Ctrl makes it 1. Ctrl wins when both are
// held, and Alt changes nothing. The bubble follows three pixels past the line: Down from 200
// gives 210, with the bubble at 213.
INSTANTIATE_TEST_SUITE_P(
    Steps, KeyPress,
    ::testing::Values(
        KeyCase{"Down", {"0", "200"}, VK_DOWN, 0, 0, 210, {0, 213}},
        KeyCase{"ShiftDown", {"0", "200"}, VK_DOWN, ssShift, 0, 205, {0, 208}},
        KeyCase{"CtrlDown", {"0", "200"}, VK_DOWN, ssCtrl, 0, 201, {0, 204}},
        KeyCase{"CtrlShiftDown", {"0", "200"}, VK_DOWN, ssCtrl | ssShift, 0, 201, {0, 204}},
        KeyCase{"AltDown", {"0", "200"}, VK_DOWN, ssAlt, 0, 210, {0, 213}},
        KeyCase{"AltShiftDown", {"0", "200"}, VK_DOWN, ssAlt | ssShift, 0, 205, {0, 208}},
        KeyCase{"CtrlAltUp", {"0", "200"}, VK_UP, ssCtrl | ssAlt, 0, 199, {0, 202}},
        KeyCase{"Up", {"0", "200"}, VK_UP, 0, 0, 190, {0, 193}},
        KeyCase{"Right", {"1", "500"}, VK_RIGHT, 0, 510, 0, {513, 0}},
        KeyCase{"ShiftLeft", {"1", "500"}, VK_LEFT, ssShift, 495, 0, {498, 0}},
        KeyCase{"CtrlRight", {"1", "500"}, VK_RIGHT, ssCtrl, 501, 0, {504, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrows across the line's axis and other keys leave it where it is, whatever modifiers are held.
// The readout, the bubble and the focus must still be right afterwards.
INSTANTIATE_TEST_SUITE_P(
    AcrossTheAxis, KeyPress,
    ::testing::Values(
        KeyCase{"LeftOnHorizontal", {"0", "200"}, VK_LEFT, 0, 0, 200, {0, 203}},
        KeyCase{"ShiftRightOnHorizontal", {"0", "200"}, VK_RIGHT, ssShift, 0, 200, {0, 203}},
        KeyCase{"DownOnVertical", {"1", "500"}, VK_DOWN, 0, 500, 0, {503, 0}},
        KeyCase{"UpOnVertical", {"1", "500"}, VK_UP, ssCtrl, 500, 0, {503, 0}},
        KeyCase{"OtherKey", {"0", "200"}, VK_A, 0, 0, 200, {0, 203}}),
    [](const auto& info) { return std::string(info.param.name); });

// The step is taken first and the limits are checked after it: 5 - 10 = -5 is past -3 and wraps to
// 768, while 763 + 10 = 773 is past 768 and wraps to 0. Both limits are themselves allowed resting
// places. The check follows any key, so a line started at -4 or 769 wraps even on a letter. After
// a wrap to the far edge the bubble goes to the inner side, 768 - 63 = 705, but a line that merely
// rests at 768 keeps its bubble at 771.
INSTANTIATE_TEST_SUITE_P(
    WrapAround, KeyPress,
    ::testing::Values(KeyCase{"UpPastTheTop", {"0", "5"}, VK_UP, 0, 0, 768, {0, 705}},
                      KeyCase{"DownPastTheBottom", {"0", "763"}, VK_DOWN, 0, 0, 0, {0, 3}},
                      KeyCase{"RestingJustBelow", {"0", "768"}, VK_A, 0, 0, 768, {0, 771}},
                      KeyCase{"RestingJustAbove", {"0", "-3"}, VK_A, 0, 0, -3, {0, 0}},
                      KeyCase{"AnyKeyAboveTheScreen", {"0", "-4"}, VK_A, 0, 0, 768, {0, 705}},
                      KeyCase{"AnyKeyBelowTheScreen", {"0", "769"}, VK_A, 0, 0, 0, {0, 3}},
                      KeyCase{"RightPastTheRightEdge", {"1", "1024"}, VK_RIGHT, 0, 0, 0, {3, 0}},
                      KeyCase{
                          "LeftPastTheLeftEdge", {"1", "5"}, VK_LEFT, 0, 1024, 0, {1024 - 73, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, WrapAroundReadsTheScreenAsItIsNow) {
  RunStarted({"0", "595"}, [&] {
    // The screen shrinks after the program has started. 595 + 10 = 605 is past the new limit of
    // 600 and wraps to 0; a height remembered from the start, 768, would have left the line at
    // 605.
    system.SetScreenSize(800, 600);
    ASSERT_TRUE(system.PressKey(VK_DOWN));
    ExpectLineAt(0, 0);
  });
}

// Each point of path is an offset from where the button was pressed, not from the point before it,
// so the last one decides where the line ends up.
struct DragCase {
  const char* name;
  friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  std::vector<Point> path;
  int left, top;
  Point bubble;
};

class Dragging : public ProgramTest, public ::testing::WithParamInterface<DragCase> {};

// Every position the move loop gives the line is pinned back onto its axis at once.
TEST_P(Dragging, DiagonallyMovesTheLineOnlyAlongItsAxis) {
  const DragCase& c = GetParam();
  const bool vertical = c.args[0] == "1";
  RunStarted(c.args, [&] {
    // The press itself activates the line, wherever the focus was.
    system.ActivateOtherApplication();
    ASSERT_TRUE(system.Drag(LineMiddle(), c.path));
    ExpectLineAt(c.left, c.top);
    ExpectBubbleAt(c.bubble.x, c.bubble.y);
    EXPECT_TRUE(LineHasFocus());

    // The log covers the whole session. Each SystemMoved entry must be followed directly by a
    // SetBounds on the line that puts the cross-axis coordinate back to 0; any call in between
    // would leave the line off its axis for a moment.
    int systemMoves = 0;
    const auto& calls = system.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].kind != Kind::SystemMoved) continue;
      ++systemMoves;
      // Guards the read of the next entry: a move at the very end of the log was never pinned, and
      // the test must stop there.
      ASSERT_LT(i + 1, calls.size());
      const auto& pin = calls[i + 1];
      EXPECT_EQ(pin.kind, Kind::SetBounds);
      EXPECT_EQ(pin.window, Line().Handle());
      EXPECT_EQ(vertical ? pin.bounds.Top : pin.bounds.Left, 0);
    }
    // Without this count the loop would also pass if no move had been logged at all.
    EXPECT_EQ(systemMoves, static_cast<int>(c.path.size()));
  });
}

// Only the offset along the axis counts. In the first case 200 + 70 = 270 and the 90 pixels
// sideways vanish; in the last, 400 - 20 = 380 however far the path strayed before.
INSTANTIATE_TEST_SUITE_P(
    Orientations, Dragging,
    ::testing::Values(
        DragCase{"Horizontal", {"0", "200"}, {{30, 20}, {60, 45}, {90, 70}}, 0, 270, {0, 273}},
        DragCase{"Vertical", {"1", "500"}, {{20, -30}, {45, -60}, {70, -95}}, 570, 0, {573, 0}},
        DragCase{"HorizontalUpAndBack",
                 {"0", "400"},
                 {{-50, -100}, {10, -300}, {5, -20}},
                 0,
                 380,
                 {0, 383}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every move ends with the focus on the line, also one the window manager made while
// another program had the activation; the line was not focused, so it is not pinned.
TEST_F(ProgramTest, AMoveByTheWindowManagerGivesTheFocusBackToTheLine) {
  RunStarted({"0", "200"}, [&] {
    system.ActivateOtherApplication();
    // Makes sure the focus has really left the line, or the check at the end would prove nothing.
    ASSERT_FALSE(LineHasFocus());
    EXPECT_TRUE(system.MoveBySystem(Line().Handle(), {40, 300}));
    // The 40 pixels across the axis stay, but the bubble is placed from the top alone and keeps
    // its left at 0.
    ExpectLineAt(40, 300);
    ExpectBubbleAt(0, 303);
    EXPECT_TRUE(LineHasFocus());
  });
}

// The window manager keeps the line out of a panel at the bottom: its answer is no move
// of the user's, so the line's record, its readout and the bubble follow the rules.
TEST_F(ProgramTest, AWindowManagersCorrectionLeavesTheRecordToTheRules) {
  RunStarted({"0", "0"}, [&] {
    // Stands in for a window manager that never lets the line's top go below 700. Other windows
    // get the bounds they asked for, so the bubble's position comes from the program alone.
    system.SetWindowManager([&](platform::NativeHandle window, const platform::Rect& r) {
      if (window != Line().Handle()) return r;
      return platform::Rect::OfSize(r.Left, std::min(r.Top, 700), r.Width(), r.Height());
    });
    EXPECT_TRUE(system.PressKey(VK_UP));  // wraps round to the bottom edge
    // The form's record and the real window differ on purpose here: 0 - 10 = -10 wraps to 768 in
    // the record, while the window is held at 700. The readout and the bubble, at 768 - 63 = 705,
    // must follow the record.
    EXPECT_EQ(Line().Top(), ScreenHeight);
    EXPECT_EQ(LineWindow().bounds.Top, 700);
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre("y=768"));
    ExpectBubbleAt(0, ScreenHeight - 3 - 60);
    EXPECT_TRUE(LineHasFocus());
  });
}

TEST_F(ProgramTest, AClickOnTheLineActivatesItWithoutMovingIt) {
  RunStarted({"0", "200"}, [&] {
    system.ActivateOtherApplication();
    // Marks the end of the log before the click, so that the loop below looks only at the calls
    // the click caused.
    const std::size_t before = system.Calls().size();
    ASSERT_TRUE(system.Click(platform::MouseButton::mbLeft, LineMiddle()));
    EXPECT_TRUE(LineHasFocus());
    ExpectLineAt(0, 200);
    // The whole line is a caption: the click never reaches the client area.
    for (std::size_t i = before; i < system.Calls().size(); ++i)
      EXPECT_NE(system.Calls()[i].kind, Kind::MouseUp);
  });
}

// band is the colour of the two outer rows or columns nearest the origin, and body that of the
// third.
struct PaintCase {
  const char* name;
  friend void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  guideline::Rgb band, body;
};

class Painting : public ProgramTest, public ::testing::WithParamInterface<PaintCase> {};

// Two rows (columns) of the band colour and one of the window colour, opaque on the screen.
TEST_P(Painting, DrawsTwoBandRowsOverOneRowOfTheWindowColour) {
  const PaintCase& c = GetParam();
  const bool vertical = c.args[0] == "1";
  RunStarted(c.args, [&] {
    const int length = vertical ? Line().Height() : Line().Width();
    // Samples both ends and the middle, so a band that stops one pixel short is noticed.
    for (int along : {0, length / 2, length - 1}) {
      for (int across = 0; across < 3; ++across) {
        // Turns the position along and across the line into window coordinates, which lets one
        // loop serve both orientations.
        const int x = vertical ? across : along, y = vertical ? along : across;
        const platform::Rgb expected = Px(across < 2 ? c.band : c.body);
        EXPECT_EQ(system.PixelAt(Line().Handle(), x, y), expected) << x << "," << y;
        // PixelAt reads what the window painted and ScreenPixel what is seen on the screen. If
        // they agree, nothing from behind the line shows through.
        EXPECT_EQ(system.ScreenPixel(Line().Left() + x, Line().Top() + y), expected);
      }
    }
    EXPECT_FALSE(LineWindow().layeredAttributesSet);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, Painting,
    ::testing::Values(PaintCase{"Horizontal", {"0", "200"}, guideline::Red, guideline::Yellow},
                      PaintCase{"Vertical", {"1", "500"}, guideline::Blue, guideline::Aqua}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace guideline_test
