// The rules' rectangles in X's 16-bit root coordinates: offset by the primary monitor,
// and clamped where a position would wrap round onto the screen.
#include "platform/x11/x_coordinates.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

namespace platform::x11 {
namespace {

// GoogleTest finds PrintTo by argument-dependent lookup and shows the case's name in place of a
// dump of its bytes.
struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  // bounds is relative to primary's corner, expected is in root coordinates: Left 10 on a monitor
  // at 1280 gives 1290.
  Rect primary, bounds, expected;
};

const Rect Screen = Rect::OfSize(0, 0, 1024, 768);
// Its Top is 0, so the cases exercise the offset horizontally only.
const Rect Right = Rect::OfSize(1280, 0, 1024, 768);  // a primary monitor right of another

// Positions clamp to -32767..32767 after the offset is added: 32000 + 1280 = 33280 becomes 32767.
// Unclamped, 40000 would wrap to -25536 in 16 bits. Sizes clamp to 1..32767, as X refuses a window
// of zero width or height.
const Case cases[] = {
    {"OnScreen", Screen, Rect::OfSize(0, 200, 1024, 3), Rect::OfSize(0, 200, 1024, 3)},
    {"OffsetByThePrimaryMonitor", Right, Rect::OfSize(10, 200, 1024, 3),
     Rect::OfSize(1290, 200, 1024, 3)},
    {"NegativeStaysNegative", Screen, Rect::OfSize(-5, -3, 1024, 3), Rect::OfSize(-5, -3, 1024, 3)},
    {"AtTheLimit", Screen, Rect::OfSize(0, 32767, 1024, 3), Rect::OfSize(0, 32767, 1024, 3)},
    {"BeyondTheLimitClamped", Screen, Rect::OfSize(0, 40000, 1024, 3),
     Rect::OfSize(0, 32767, 1024, 3)},
    {"OneBeyondTheNegativeLimitClamped", Screen, Rect::OfSize(-32768, 0, 3, 768),
     Rect::OfSize(-32767, 0, 3, 768)},
    {"FarBeyondBothWays", Screen, Rect::OfSize(INT_MIN / 2, INT_MAX / 2, 3, 768),
     Rect::OfSize(-32767, 32767, 3, 768)},
    {"ClampedAfterTheOffset", Right, Rect::OfSize(32000, 0, 3, 768),
     Rect::OfSize(32767, 0, 3, 768)},
    {"SizeAtLeastOne", Screen, Rect::OfSize(0, 0, 0, 0), Rect::OfSize(0, 0, 1, 1)},
    {"SizeAtMostTheLimit", Screen, Rect::OfSize(0, 0, 70000, 3), Rect::OfSize(0, 0, 32767, 3)},
};

class ToXTest : public ::testing::TestWithParam<Case> {};

TEST_P(ToXTest, GivesXTheNearestPlaceItCanHold) {
  const Case& c = GetParam();
  const Rect got = ToX(c.primary, c.bounds);
  // Right and bottom edges are not compared, since they may pass the limit: 32767 + 3 = 32770.
  EXPECT_EQ(got.Left, c.expected.Left);
  EXPECT_EQ(got.Top, c.expected.Top);
  EXPECT_EQ(got.Width(), c.expected.Width());
  EXPECT_EQ(got.Height(), c.expected.Height());
}

// The names become test name suffixes, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rects, ToXTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::x11
