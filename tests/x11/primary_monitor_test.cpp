// Where the rules' screen lies among RandR's monitors: the primary monitor's part on the
// X screen, another monitor when the primary one lies wholly off it, else the screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/primary_monitor.h"  // after gtest: Xlib defines None and Bool

namespace platform::x11 {
namespace {

struct Case {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure,
  // not the bytes of the struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  // In the order listed, which decides between candidates; the flag marks the primary monitor.
  std::vector<Monitor> monitors;
  Rect expected;
};

const Rect Screen = Rect::OfSize(0, 0, 1280, 1024);
// The two halves meet at x = 640 without overlapping, so a result tells which monitor was picked.
const Rect Left = Rect::OfSize(0, 0, 640, 1024), Right = Rect::OfSize(640, 0, 640, 1024);

// Clipping, traced: a monitor at 1000,100 of 1280x1024 ends at 2280,1124; cut at 1280,1024 it
// keeps 280x924. One at -100,-50 of 400x300 ends at 300,250 and keeps just that from the origin.
// Right and bottom edges are exclusive, so a monitor starting at y = 1024 shares no row with the
// screen.
const Case cases[] = {
    {"NoMonitorIsTheScreen", {}, Screen},
    {"ThePrimaryMonitor", {{Left, false}, {Right, true}}, Right},
    {"NoPrimaryIsTheFirstMonitor", {{Right, false}, {Left, false}}, Right},
    {"PartlyOffTheRightEdgeIsItsPartOnTheScreen",
     {{Rect::OfSize(1000, 100, 1280, 1024), true}},
     Rect::OfSize(1000, 100, 280, 924)},
    {"PartlyOffTheTopLeftIsItsPartOnTheScreen",
     {{Rect::OfSize(-100, -50, 400, 300), true}},
     Rect::OfSize(0, 0, 300, 250)},
    {"WhollyRightOfTheScreenGivesWayToTheFirstOnIt",
     {{Rect::OfSize(1280, 0, 1280, 1024), true}, {Left, false}, {Right, false}},
     Left},
    {"FarOffAndTinyGivesWayToTheFirstOnIt",
     {{Right, false}, {Rect::OfSize(5000, 5000, 1, 1), true}},
     Right},
    {"TheFirstOnTheScreenNotTheFirstListed",
     {{Rect::OfSize(-2000, 0, 640, 480), false},
      {Rect::OfSize(5000, 0, 1, 1), true},
      {Left, false}},
     Left},
    {"OnlyOffScreenMonitorsGiveTheScreen",
     {{Rect::OfSize(5000, 5000, 1, 1), true}, {Rect::OfSize(-700, 0, 640, 480), false}},
     Screen},
    {"TouchingTheEdgeIsNotOnIt", {{Rect::OfSize(0, 1024, 1280, 1024), true}}, Screen},
};

class PrimaryAreaTest : public ::testing::TestWithParam<Case> {};

TEST_P(PrimaryAreaTest, IsOnTheScreen) {
  const Case& c = GetParam();
  const Rect got = PrimaryArea(c.monitors, Screen);
  EXPECT_EQ(got, c.expected) << got.Left << "," << got.Top << " " << got.Width() << "x"
                             << got.Height();
}

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Monitors, PrimaryAreaTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::x11
