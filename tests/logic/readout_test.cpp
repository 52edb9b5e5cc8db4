/*
 * Checks the three things a guide line's readout needs: the coordinate it reports, the text made
 * from name and coordinate, and the corner where the bubble goes. The tests are independent of one
 * another; they share constants and two builders for lines that span the screen. Each walks a
 * table of inputs and expected results and traces the current row, so a failure names its row and
 * the remaining rows still run. Rows at the int32 limits pin results that are clamped instead of
 * wrapping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "logic/line_logic.h"
#include "printers.h"

namespace guideline {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr ScreenSize kScreen{1024, 768};
constexpr std::int32_t kBubbleW = 70, kBubbleH = 60;

// Geometry is filled as left, top, width, height, so this line is 3 thick and covers the full
// width of kScreen.
Geometry Horizontal(std::int32_t top) { return {0, top, 1024, 3}; }
Geometry Vertical(std::int32_t left) { return {left, 0, 3, 768}; }

// A vertical line reports left plus width, so 97 + 3 gives 100, and the sum is held at the int32
// limits. Orientation counts as vertical when it is above zero: 2 acts like 1, and -1 acts like 0.
TEST(LineCoordinate, IsTopForAHorizontalLineAndTheColumnRightOfAVerticalOne) {
  struct Case {
    Geometry line;
    std::int32_t orientation, expected;
  };
  const Case cases[] = {
      {{33, 120, 1024, 3}, 0, 120}, {{33, -4, 1024, 3}, 0, -4},    {{33, 120, 1024, 3}, -1, 120},
      {{97, 44, 3, 768}, 1, 100},   {{97, 44, 3, 768}, 2, 100},    {{-3, 0, 3, 768}, 1, 0},
      {{kMax, 0, 3, 768}, 1, kMax}, {{kMin, 0, -1, 768}, 1, kMin}, {{kMax, 0, kMin, 768}, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line) + " orientation " + std::to_string(c.orientation));
    EXPECT_EQ(LineCoordinate(c.line, c.orientation), c.expected);
  }
}

// An empty name leaves out the separator as well, so the text is the bare coordinate. A name is
// passed through unchanged, markup characters and leading tab included.
TEST(ReadoutText, PutsTheNameOnItsOwnLineAboveTheCoordinate) {
  struct Case {
    std::string name;
    std::int32_t orientation, coordinate;
    std::string expected;
  };
  const Case cases[] = {
      {"", 0, 120, "y=120"},
      {"[Top]", 0, 120, "[Top]\r y=120"},
      {"", 1, 100, "x=100"},
      {"Left", 1, 100, "Left\r x=100"},
      {"", 0, -4, "y=-4"},
      {"", 0, 0, "y=0"},
      {"", 2, 5, "x=5"},
      {"", -1, 5, "y=5"},
      {"", 0, kMin, "y=-2147483648"},
      {"", 1, kMax, "x=2147483647"},
      {"\tЁлка 🎄 & <b>", 0, 7, "\tЁлка 🎄 & <b>\r y=7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.name) + " orientation " + std::to_string(c.orientation));
    EXPECT_EQ(ReadoutText(c.name, c.orientation, c.coordinate), c.expected);
  }
}

// No screen size goes in, so 765 + 3 = 768 is accepted although nothing of the bubble would be
// visible there. The other axis is 0 even when the line starts at 500, and a sum past the int32
// range stays at kMax.
TEST(PlaceInfoBelow, PutsTheBubbleRightAfterTheLineWithoutEdgeTest) {
  struct Case {
    Geometry line;
    std::int32_t orientation;
    Point expected;
  };
  const Case cases[] = {
      {Horizontal(50), 0, {0, 53}},     {Horizontal(-4), 0, {0, -1}},
      {Horizontal(765), 0, {0, 768}},   {{500, 50, 1024, 3}, 0, {0, 53}},
      {Vertical(97), 1, {100, 0}},      {{1021, 300, 3, 768}, 1, {1024, 0}},
      {Horizontal(kMax), 0, {0, kMax}}, {{kMax - 1, 0, kMax, 768}, 1, {kMax, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(PlaceInfoBelow(c.line, c.orientation), c.expected);
  }
}

TEST(PlaceInfoBeside, GoesAfterTheLineWhileItFitsStrictlyElseBeforeWithAGap) {
  struct Case {
    Geometry line;
    std::int32_t orientation;
    Point expected;
  };
  const Case cases[] = {
      {Horizontal(0), 0, {0, 3}},
      {Horizontal(700), 0, {0, 703}},
      {Horizontal(704), 0, {0, 707}},  // 704 + 3 + 60 = 767, still inside
      {Horizontal(705), 0, {0, 642}},  // 768 is not below the screen height
      {Horizontal(706), 0, {0, 643}},
      {Horizontal(-4), 0, {0, -1}},
      {Horizontal(768), 0, {0, 705}},
      {{321, 700, 1024, 3}, 0, {0, 703}},  // the bubble stays at the left edge
      {Vertical(97), 1, {100, 0}},
      {Vertical(950), 1, {953, 0}},  // 950 + 3 + 70 = 1023
      {Vertical(951), 1, {878, 0}},
      {Vertical(1021), 1, {948, 0}},
      {{0, 0, 1024, 10}, 0, {0, 10}},  // the thickness is the window's own
      {{2000, 0, 5, 768}, 1, {1925, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(PlaceInfoBeside(c.line, kBubbleW, kBubbleH, kScreen, c.orientation), c.expected);
  }
}

// Both the comparison and the result must be worked out in a wider range. For the widest line, 10
// - 70 - kMax lies below kMin and is clamped to it; with left at -kMax the line ends at 0, and 0 +
// 70 fits the screen.
TEST(PlaceInfoBeside, ComparesAndPlacesWithoutOverflowNearTheInt32Limits) {
  struct Case {
    const char* label;
    Geometry line;
    ScreenSize screen;
    std::int32_t orientation;
    Point expected;
  };
  const Case cases[] = {
      {"far below", Horizontal(kMax), kScreen, 0, {0, kMax - 63}},
      {"far above", Horizontal(kMin), kScreen, 0, {0, kMin + 3}},
      // The sum passes INT32_MAX; it must not wrap round and look small.
      {"sum past the limit", Horizontal(kMax - 10), {1024, kMax}, 0, {0, kMax - 73}},
      {"widest line", {10, 0, kMax, 768}, kScreen, 1, {kMin, 0}},
      {"widest line near the start", {-kMax, 0, kMax, 768}, kScreen, 1, {0, 0}},
      {"huge screen", {kMax - 100, 0, 3, 768}, {kMax, 768}, 1, {kMax - 97, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(PlaceInfoBeside(c.line, kBubbleW, kBubbleH, c.screen, c.orientation), c.expected);
  }
}

}  // namespace
}  // namespace guideline
