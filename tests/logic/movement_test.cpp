#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "logic/line_logic.h"
#include "printers.h"

namespace guideline {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// The literals 1024 and 768 in the helpers and the expected moves repeat this size, so changing it
// means recomputing them.
constexpr ScreenSize kScreen{1024, 768};
using Edge = Move::Edge;
using std::nullopt;

// Spans the screen's width and is 3 high, so its bottom is top + 3.
Geometry Horizontal(std::int32_t top) { return {0, top, 1024, 3}; }
Geometry Vertical(std::int32_t left) { return {left, 0, 3, 768}; }
// Leaves the other state fields at their defaults and does not clamp the orientation; several
// tests pass values outside 0 and 1 on purpose.
LineState Oriented(std::int32_t orientation) {
  LineState s;
  s.Orientation = orientation;
  return s;
}

// The conditional yields a reference to the chosen field, so the assignment writes into g itself.
void Apply(Geometry& g, const Move& m) { (m.edge == Edge::Left ? g.Left : g.Top) = m.value; }

// Ctrl wins over Shift when both are held, and Alt changes nothing. Each arrow moves one edge
// only: Down from Top 200 gives 210, or 205 with Shift and 201 with Ctrl.
TEST(KeyStep, ArrowsStepByModifierCtrlOneShiftFiveElseTen) {
  struct Case {
    int key;
    ShiftState shift;
    std::optional<Move> expected;
  };
  // Left and Top differ so that a step taken from the wrong edge shows up in the result.
  const Geometry line{40, 200, 1024, 3};
  // The arrow keys have codes 37 to 40, so 36 and 41 check both ends of that range.
  const Case cases[] = {
      {VK_DOWN, 0, Move{Edge::Top, 210}},
      {VK_DOWN, ssShift, Move{Edge::Top, 205}},
      {VK_DOWN, ssCtrl, Move{Edge::Top, 201}},
      {VK_DOWN, ssCtrl | ssShift, Move{Edge::Top, 201}},
      {VK_DOWN, ssAlt, Move{Edge::Top, 210}},
      {VK_DOWN, ssAlt | ssShift, Move{Edge::Top, 205}},
      {VK_DOWN, ssAlt | ssCtrl | ssShift, Move{Edge::Top, 201}},
      {VK_UP, 0, Move{Edge::Top, 190}},
      {VK_UP, ssShift, Move{Edge::Top, 195}},
      {VK_LEFT, 0, Move{Edge::Left, 30}},
      {VK_LEFT, ssCtrl, Move{Edge::Left, 39}},
      {VK_RIGHT, 0, Move{Edge::Left, 50}},
      {VK_RIGHT, ssShift, Move{Edge::Left, 45}},
      {36, 0, nullopt},  // Home
      {41, 0, nullopt},
      {'A', ssShift, nullopt},
      {0, 0, nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " shift " + std::to_string(c.shift));
    EXPECT_EQ(KeyStep(c.key, c.shift, line), c.expected);
  }
}

// A step past the limit stops at it: kMax - 3 plus 10 gives kMax. The Ctrl case stays in range,
// kMin + 3 less 1, and shows that values near the limit are not rounded to it.
TEST(KeyStep, SaturatesAtTheInt32Limits) {
  EXPECT_EQ(KeyStep(VK_DOWN, 0, {0, kMax - 3, 1, 3}), (Move{Edge::Top, kMax}));
  EXPECT_EQ(KeyStep(VK_UP, 0, {0, kMin + 3, 1, 3}), (Move{Edge::Top, kMin}));
  EXPECT_EQ(KeyStep(VK_UP, ssCtrl, {0, kMin + 3, 1, 3}), (Move{Edge::Top, kMin + 2}));
  EXPECT_EQ(KeyStep(VK_RIGHT, ssShift, {kMax, 0, 1, 3}), (Move{Edge::Left, kMax}));
  EXPECT_EQ(KeyStep(VK_LEFT, 0, {kMin, 0, 1, 3}), (Move{Edge::Left, kMin}));
}

// Runs the four wrap tests as the line window does, applying each move before the next
// test; returns the moves made.
std::vector<Move> RunWrap(Geometry& line, ScreenSize screen) {
  std::vector<Move> moves;
  // The loop ends on Done, not on an empty result, because a test that finds nothing to move still
  // uses up its turn.
  for (WrapLine wrap; !wrap.Done();) {
    if (auto m = wrap.Next(line, screen)) {
      Apply(line, *m);
      moves.push_back(*m);
    }
  }
  return moves;
}

// The comparisons are strict. Top 768 and bottom 0 (Top -3 plus 3) stay where they are, while Top
// 773 goes to 0 and Top -5, with its bottom at -2, goes to 768. The line dragged off both ways
// moves twice, Top first, since 900 > 768 and -1500 + 1024 < 0.
TEST(WrapLine, SendsALineThatLeftTheScreenToTheOtherSide) {
  struct Case {
    const char* label;
    Geometry line;
    std::vector<Move> moves;
  };
  const Case cases[] = {
      {"on screen", Horizontal(200), {}},
      {"below", Horizontal(773), {{Edge::Top, 0}}},
      {"resting just below", Horizontal(768), {}},
      {"resting just above", Horizontal(-3), {}},
      {"above", Horizontal(-5), {{Edge::Top, 768}}},
      {"right", Vertical(1034), {{Edge::Left, 0}}},
      {"resting just right", Vertical(1024), {}},
      {"resting just left", Vertical(-3), {}},
      {"left", Vertical(-4), {{Edge::Left, 1024}}},
      {"dragged off both ways", {-1500, 900, 1024, 3}, {{Edge::Top, 0}, {Edge::Left, 1024}}},
      {"far below", Horizontal(kMax), {{Edge::Top, 0}}},
      {"far above", Horizontal(kMin), {{Edge::Top, 768}}},
      // Left + Width passes INT32_MAX; it must not wrap round and look negative.
      {"widest line", {10, 0, kMax, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // RunWrap changes its argument, so it gets a copy and the table stays as written.
    Geometry line = c.line;
    EXPECT_EQ(RunWrap(line, kScreen), c.moves);
  }
}

TEST(WrapLine, EachTestReadsTheGeometryThatTheTestsBeforeItLeft) {
  // Negative sizes never come from a window, but they show which Top the second test saw:
  // after the first test sets Top 0, 0 - 1 < 0 sends the line to the screen height.
  Geometry line{0, 800, 1024, -1};
  EXPECT_EQ(RunWrap(line, kScreen), (std::vector<Move>{{Edge::Top, 0}, {Edge::Top, 768}}));

  Geometry column{1100, 0, -1, 768};
  // The same for Left: 1100 > 1024 sends it to 0, then 0 - 1 < 0 sends it to the screen width.
  EXPECT_EQ(RunWrap(column, kScreen), (std::vector<Move>{{Edge::Left, 0}, {Edge::Left, 1024}}));
}

TEST(WrapLine, RunsOneTestPerCallInOrderThenIsDone) {
  const Geometry below = Horizontal(900), right = Vertical(1100);
  WrapLine wrap;
  EXPECT_EQ(wrap.Next(right, kScreen), nullopt);  // the first test looks only at Top
  EXPECT_EQ(wrap.Next(below, kScreen), nullopt);  // the second only at Top + Height < 0
  EXPECT_FALSE(wrap.Done());
  // The third test looks at Left beyond the screen width, the fourth at Left + Width < 0: here -10
  // + 3 = -7.
  EXPECT_EQ(wrap.Next(right, kScreen), (Move{Edge::Left, 0}));
  EXPECT_EQ(wrap.Next(Vertical(-10), kScreen), (Move{Edge::Left, 1024}));
  EXPECT_TRUE(wrap.Done());
  // Top 900 would have moved in the first test, so an empty result shows that a finished WrapLine
  // does not start over.
  EXPECT_EQ(wrap.Next(below, kScreen), nullopt);
  EXPECT_TRUE(wrap.Done());
}

// The screen size is not remembered between calls: 700 is past a height of 600, and the line above
// the screen is then sent to 480, the height given with that call.
TEST(WrapLine, UsesTheScreenSizeGivenAtEachTest) {
  WrapLine wrap;
  EXPECT_EQ(wrap.Next(Horizontal(700), {1024, 600}), (Move{Edge::Top, 0}));
  EXPECT_EQ(wrap.Next(Horizontal(-10), {1024, 480}), (Move{Edge::Top, 480}));
}

// Follows one key press from step to wrap, with a pin after each move. Up from Top 5 gives -5,
// whose bottom is at -2, so the line wraps to 768. Right on a horizontal line sets Left to 10 and
// the pin returns it to 0. A key that is no arrow still runs the wrap tests, which bring Top 900
// back to 0.
TEST(KeyPress, MovesWrapsAndPinsAsTheLineWindowAppliesThem) {
  struct Case {
    const char* label;
    LineState state;
    Geometry line;
    int key;
    ShiftState shift;
    Geometry expected;
  };
  const Case cases[] = {
      {"shift+down", Oriented(0), Horizontal(200), VK_DOWN, ssShift, Horizontal(205)},
      {"up past the top", Oriented(0), Horizontal(5), VK_UP, 0, Horizontal(768)},
      {"down past the bottom", Oriented(0), Horizontal(763), VK_DOWN, 0, Horizontal(0)},
      {"right past the right edge", Oriented(1), Vertical(1024), VK_RIGHT, 0, Vertical(0)},
      {"right on a horizontal line", Oriented(0), Horizontal(200), VK_RIGHT, 0, Horizontal(200)},
      {"down on a vertical line", Oriented(1), Vertical(300), VK_DOWN, ssCtrl, Vertical(300)},
      {"other key", Oriented(0), Horizontal(900), 'Q', 0, Horizontal(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Geometry line = c.line;
    // The focused line window pins itself after every move it makes.
    auto applyAndPin = [&](const Move& m) {
      Apply(line, m);
      // Pinning before the next wrap test matters: that test must see the line back on its axis,
      // not the sideways step.
      if (auto pin = PinLine(line, c.state.Orientation)) Apply(line, *pin);
    };
    if (auto step = KeyStep(c.key, c.shift, line)) applyAndPin(*step);
    for (WrapLine wrap; !wrap.Done();) {
      if (auto m = wrap.Next(line, kScreen)) applyAndPin(*m);
    }
    EXPECT_EQ(line, c.expected);
  }
}

// The pin is returned even when the edge is already 0, as the first geometry shows, so a caller
// can't take a result to mean that the line was off its axis.
TEST(PinLine, KeepsAFocusedLineOnItsAxis) {
  struct Case {
    std::int32_t orientation;
    std::optional<Move> expected;
  };
  const Case cases[] = {
      {0, Move{Edge::Left, 0}},
      {-3, Move{Edge::Left, 0}},
      {1, Move{Edge::Top, 0}},
      {2, nullopt},  // only exactly 1 is vertical here
  };
  // Both geometries expect the same answers, which shows that the pin depends on the orientation
  // alone.
  for (const Geometry line : {Geometry{0, 0, 3, 3}, Geometry{-40, 70, 1024, 3}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::PrintToString(line) + " orientation " + std::to_string(c.orientation));
      EXPECT_EQ(PinLine(line, c.orientation), c.expected);
    }
  }
}

// Start is 0, centre is half the screen without regard to the line's thickness, and end is the
// screen size less the thickness: 384 and 768 - 3 = 765. Halves drop the fraction, 767 giving 383.
// Orientations below 0 act as horizontal and 5 acts as vertical, whereas PinLine gives no move for
// 2. In the last case 1 - kMin exceeds the int32 range and stops at kMax.
TEST(MoveCommands, StartCentreAndEndMoveTheLineAlongItsAxis) {
  struct Case {
    const char* label;
    std::int32_t orientation;
    Geometry line;
    ScreenSize screen;
    Move start, centre, end;
  };
  const Case cases[] = {
      {"horizontal",
       0,
       Horizontal(200),
       kScreen,
       {Edge::Top, 0},
       {Edge::Top, 384},
       {Edge::Top, 765}},
      {"vertical",
       1,
       Vertical(200),
       kScreen,
       {Edge::Left, 0},
       {Edge::Left, 512},
       {Edge::Left, 1021}},
      {"odd height",
       0,
       {0, 9, 1023, 3},
       {1023, 767},
       {Edge::Top, 0},
       {Edge::Top, 383},
       {Edge::Top, 764}},
      {"odd width",
       1,
       {9, 0, 3, 767},
       {1023, 767},
       {Edge::Left, 0},
       {Edge::Left, 511},
       {Edge::Left, 1020}},
      {"unclamped negative",
       -4,
       Horizontal(200),
       kScreen,
       {Edge::Top, 0},
       {Edge::Top, 384},
       {Edge::Top, 765}},
      {"unclamped above one",
       5,
       Vertical(200),
       kScreen,
       {Edge::Left, 0},
       {Edge::Left, 512},
       {Edge::Left, 1021}},
      // No screen is this size; the half still truncates toward zero.
      {"negative odd height",
       0,
       Horizontal(0),
       {1024, -767},
       {Edge::Top, 0},
       {Edge::Top, -383},
       {Edge::Top, -770}},
      {"widest line",
       1,
       {0, 0, kMax, 768},
       {0, 768},
       {Edge::Left, 0},
       {Edge::Left, 0},
       {Edge::Left, -kMax}},
      {"size from no window",
       0,
       {0, 0, 1024, kMin},
       {1024, 1},
       {Edge::Top, 0},
       {Edge::Top, 0},
       {Edge::Top, kMax}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const LineState s = Oriented(c.orientation);
    EXPECT_EQ(MoveToStart(s), c.start);
    EXPECT_EQ(MoveToCentre(s, c.screen), c.centre);
    EXPECT_EQ(MoveToEnd(s, c.line, c.screen), c.end);
  }
}

// A horizontal line offers its Top. A vertical one offers its right edge, Left + Width, so Left 97
// shows 100; for kMax the sum saturates instead of turning negative.
TEST(MoveToTypedPrompt, AsksForYOrXStartingAtTheReadoutCoordinate) {
  struct Case {
    std::int32_t orientation;
    Geometry line;
    std::string text, initial;
  };
  const Case cases[] = {
      {0, Horizontal(200), "Введите Y", "200"},
      {0, Horizontal(-4), "Введите Y", "-4"},
      {0, Horizontal(kMin), "Введите Y", "-2147483648"},
      {1, Vertical(97), "Введите X", "100"},
      {1, Vertical(-3), "Введите X", "0"},
      {1, Vertical(kMax), "Введите X", "2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    const Prompt p = MoveToTypedPrompt(Oriented(c.orientation), c.line);
    EXPECT_EQ(p.caption, "Переместить");
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.initial, c.initial);
  }
}

// A cancelled or blank answer makes no move, but text that is no number counts as 0. A leading $
// means hexadecimal, so $10 is 16. A typed column names the right edge, so the width comes off:
// 100 gives Left 97, and -7 is first raised to 0 and gives -3. Column 1024 gives 1021, while
// anything larger gives 1024 - 3 - 3 = 1018. With a width of kMax that last sum saturates at kMin.
TEST(MoveToTyped, MovesToTheTypedCoordinateKeptOnTheScreen) {
  struct Case {
    std::int32_t orientation;
    Geometry line;
    PromptAnswer answer;
    std::optional<Move> expected;
  };
  const Case cases[] = {
      {0, Horizontal(200), {false, "100"}, nullopt},
      {0, Horizontal(200), {true, ""}, nullopt},
      {0, Horizontal(200), {true, " \t\r\n"}, nullopt},
      {0, Horizontal(200), {true, std::string("\0", 1)}, nullopt},
      {1, Vertical(200), {true, "  "}, nullopt},
      {1, Vertical(200), {false, ""}, nullopt},
      {0, Horizontal(200), {true, "100"}, Move{Edge::Top, 100}},
      {0, Horizontal(200), {true, " 42 "}, Move{Edge::Top, 42}},
      {0, Horizontal(200), {true, "$10"}, Move{Edge::Top, 16}},
      {0, Horizontal(200), {true, "768"}, Move{Edge::Top, 768}},
      {0, Horizontal(200), {true, "769"}, Move{Edge::Top, 768}},
      {0, Horizontal(200), {true, "2000"}, Move{Edge::Top, 768}},
      {0, Horizontal(200), {true, "-7"}, Move{Edge::Top, 0}},
      {0, Horizontal(200), {true, "abc"}, Move{Edge::Top, 0}},
      {0, Horizontal(200), {true, "2147483648"}, Move{Edge::Top, 0}},
      {1, Vertical(200), {true, "100"}, Move{Edge::Left, 97}},
      {1, Vertical(200), {true, "1024"}, Move{Edge::Left, 1021}},
      {1, Vertical(200), {true, "1025"}, Move{Edge::Left, 1018}},
      {1, Vertical(200), {true, "5000"}, Move{Edge::Left, 1018}},
      {1, Vertical(200), {true, "-7"}, Move{Edge::Left, -3}},
      {1, Vertical(200), {true, "abc"}, Move{Edge::Left, -3}},
      {1, Vertical(200), {true, "2147483647"}, Move{Edge::Left, 1018}},
      {1, {0, 0, kMax, 768}, {true, "0"}, Move{Edge::Left, -kMax}},
      {1, {0, 0, kMax, 768}, {true, "5000"}, Move{Edge::Left, kMin}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line) + " answer " + Visible(c.answer.text) +
                 (c.answer.ok ? " OK" : " cancelled"));
    EXPECT_EQ(MoveToTyped(Oriented(c.orientation), c.line, kScreen, c.answer), c.expected);
  }
}

TEST(MoveToTyped, ATypedColumnShowsInTheReadout) {
  const LineState s = Oriented(1);
  Geometry line = Vertical(200);
  // Dereferencing is allowed because a confirmed, nonblank answer always yields a move in the
  // table above.
  Apply(line, *MoveToTyped(s, line, kScreen, {true, "5000"}));
  // Left 1018 plus the width 3 reads as 1021, not as the typed 5000. Within the screen the round
  // trip is exact: 300 gives Left 297 and reads 300.
  EXPECT_EQ(ReadoutText("", 1, LineCoordinate(line, 1)), "x=1021");
  Apply(line, *MoveToTyped(s, line, kScreen, {true, "300"}));
  EXPECT_EQ(ReadoutText("", 1, LineCoordinate(line, 1)), "x=300");
}

TEST(RenamePrompt, OpensEmpty) {
  const Prompt p = RenamePrompt();
  EXPECT_EQ(p.caption, "Новое имя линии");
  EXPECT_EQ(p.text, "Введите");
  EXPECT_EQ(p.initial, "");
}

// An empty optional means cancelled, keep the name; an empty string means clear it. Callers must
// tell the two apart. Brackets are added even to text that has its own, and code 127 is not
// trimmed as a blank.
TEST(RenameLine, BracketsTheTrimmedAnswerAndABlankOneClearsTheName) {
  struct Case {
    PromptAnswer answer;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{false, "Top"}, nullopt},       {{false, ""}, nullopt},     {{true, "Top"}, "[Top]"},
      {{true, " \tTop\r\n"}, "[Top]"}, {{true, "[a]"}, "[[a]]"},   {{true, "a b"}, "[a b]"},
      {{true, "Ёлка 🎄"}, "[Ёлка 🎄]"},  {{true, "\x7f"}, "[\x7f]"}, {{true, ""}, ""},
      {{true, "  \t "}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.answer.text) + (c.answer.ok ? " OK" : " cancelled"));
    EXPECT_EQ(RenameLine(c.answer), c.expected);
  }
}

}  // namespace
}  // namespace guideline
