// Start-up from the command line, the first tick, and the end of the program.
#include <algorithm>

#include "platform/application.h"
#include "tests/ui/program_session.h"

namespace guideline_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Kind = platform::headless::Call::Kind;

// One start: the arguments, then what must be on screen after the first tick. For {"1", "100"} the
// line is vertical at left 100, and both the readout and the bubble's left are 100 + 3 = 103. For
// {"0", "50", "Top"} the readout keeps the line's own top, 50, while the bubble's top is 50 + 3 =
// 53.
struct StartCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  bool vertical;
  int left, top;
  // A named line has two entries, the name and then the coordinate with a leading space; an
  // unnamed one has the coordinate alone, without the space.
  std::vector<std::string> readout;
  int bubbleLeft, bubbleTop;
  std::string title;
};

class StartUp : public ProgramTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ShowsTheLineAndItsBubbleAsTheArgumentsSay) {
  const StartCase& c = GetParam();
  RunStarted(c.args, [&] {
    ExpectLineAt(c.left, c.top);
    // The line is 3 pixels thick and spans the screen the other way: 3 x 768 when vertical, 1024 x
    // 3 when horizontal.
    EXPECT_EQ(Line().Width(), c.vertical ? 3 : ScreenWidth);
    EXPECT_EQ(Line().Height(), c.vertical ? ScreenHeight : 3);
    // The window colour shows in the third row (column) beside the painted band.
    EXPECT_EQ(system.PixelAt(Line().Handle(), 2, 2),
              Px(c.vertical ? guideline::Aqua : guideline::Yellow));
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAreArray(c.readout));
    ExpectBubbleAt(c.bubbleLeft, c.bubbleTop);
    EXPECT_EQ(Bubble().Width(), 70);
    EXPECT_EQ(Bubble().Height(), 60);
    EXPECT_TRUE(LineWindow().visible);
    EXPECT_TRUE(BubbleWindow().visible);
    EXPECT_TRUE(LineWindow().topmost);
    EXPECT_TRUE(BubbleWindow().topmost);
    EXPECT_TRUE(LineHasFocus());
    EXPECT_EQ(system.ApplicationTitle(), c.title);
    // One taskbar entry for the program, carrying the title.
    EXPECT_THAT(system.TaskbarEntries(), ElementsAre(c.title));
  });
}

// Without a position the line is centred, rounding down: (768 - 3) / 2 gives 382 and (1024 - 3) /
// 2 gives 510. An orientation of 7 acts as 1 and -5 as 0, and text that is no number counts as 0.
// Adding 3 to 2147483647 stays at 2147483647, while -2147483648 + 3 is simply -2147483645. A
// fourth argument changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Arguments, StartUp,
    ::testing::Values(
        StartCase{"None", {}, false, 0, 382, {"y=382"}, 0, 385, ""},
        StartCase{"OrientationOnly", {"1"}, true, 510, 0, {"x=513"}, 513, 0, ""},
        StartCase{"OrientationAndPosition", {"1", "100"}, true, 100, 0, {"x=103"}, 103, 0, ""},
        StartCase{"AllThree", {"0", "50", "Top"}, false, 0, 50, {"Top", " y=50"}, 0, 53, "Top"},
        StartCase{"BracketedNameClampedOrientation",
                  {"7", "-20", "[[Top]]"},
                  true,
                  -20,
                  0,
                  {"Top", " x=-17"},
                  -17,
                  0,
                  "Top"},
        StartCase{"NegativeOrientation", {"-5", "10"}, false, 0, 10, {"y=10"}, 0, 13, ""},
        // The first show finds the line centred already: only the first tick writes the text.
        StartCase{"AtTheCentre", {"0", "382"}, false, 0, 382, {"y=382"}, 0, 385, ""},
        StartCase{"VerticalAtTheCentre", {"1", "510"}, true, 510, 0, {"x=513"}, 513, 0, ""},
        StartCase{"NotNumbers", {"abc", "abc"}, false, 0, 0, {"y=0"}, 0, 3, ""},
        // At the first tick the bubble goes below the line even off the screen.
        StartCase{"AtTheBottomEdge", {"0", "765"}, false, 0, 765, {"y=765"}, 0, 768, ""},
        // At the ends of the 32-bit range the sums saturate and nothing overflows.
        StartCase{"AtTheLargestPosition",
                  {"1", "2147483647"},
                  true,
                  2147483647,
                  0,
                  {"x=2147483647"},
                  2147483647,
                  0,
                  ""},
        StartCase{"AtTheSmallestPosition",
                  {"0", "-2147483648"},
                  false,
                  0,
                  -2147483648,
                  {"y=-2147483648"},
                  0,
                  -2147483645,
                  ""},
        StartCase{
            "FourArguments", {"1", "40", "L", "extra"}, true, 40, 0, {"L", " x=43"}, 43, 0, "L"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses RunProgram, since RunStarted would already have advanced the clock past the tick; the
// session therefore has to close the line itself. Advancing 99 ms and then 1 ms pins the tick to
// exactly 100 ms.
TEST_F(ProgramTest, TheFirstTickComesAfter100msAndPutsTheLineBackAtItsPosition) {
  RunProgram({"0", "50"}, [&] {
    // The first show centred the line; the bubble is still hidden.
    ExpectLineAt(0, 382);
    EXPECT_TRUE(LineHasFocus());
    EXPECT_FALSE(BubbleWindow().visible);
    system.AdvanceTime(99);
    ExpectLineAt(0, 382);
    EXPECT_FALSE(BubbleWindow().visible);
    system.AdvanceTime(1);
    ExpectLineAt(0, 50);
    EXPECT_TRUE(BubbleWindow().visible);
    ExpectBubbleAt(0, 53);
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre("y=50"));
    EXPECT_TRUE(LineHasFocus());
    EXPECT_EQ(system.RunningTimers(), 0u);

    // Counts the timer ticks in the call log afresh at each call, so the two counts can be
    // compared across a stretch of simulated time.
    const auto ticks = [&] {
      return std::count_if(system.Calls().begin(), system.Calls().end(),
                           [](const auto& call) { return call.kind == Kind::TimerTick; });
    };
    const auto ticked = ticks();
    // A hundred further intervals pass without another tick, which shows that the timer fires once
    // and does not merely pause.
    system.AdvanceTime(10000);
    EXPECT_EQ(ticks(), ticked);
    system.RequestClose(Line().Handle());
  });
}

// The call log up to the bubble's CreateWindow entry is exactly what happened while the line was
// being created. In that stretch the only window moved may be the line, and nothing may be shown,
// focused or relabelled.
TEST_F(ProgramTest, MovesDuringTheLinesCreationLeaveTheBubbleAloneAndTakeNoFocus) {
  RunProgram({"0", "50", "Top"}, [&] {
    const auto& calls = system.Calls();
    const auto bubbleCreated = std::find_if(calls.begin(), calls.end(), [&](const auto& call) {
      return call.kind == Kind::CreateWindow && call.window == Bubble().Handle();
    });
    // The loop below stops at this entry; without it, the whole log would be taken for the line's
    // creation.
    ASSERT_NE(bubbleCreated, calls.end());
    int lineMoves = 0;
    for (auto call = calls.begin(); call != bubbleCreated; ++call) {
      EXPECT_NE(call->kind, Kind::SetFocus);
      EXPECT_NE(call->kind, Kind::Show);
      EXPECT_NE(call->kind, Kind::LabelChanged);
      if (call->kind == Kind::SetBounds) {
        EXPECT_EQ(call->window, Line().Handle());
        ++lineMoves;
      }
    }
    // Guards against an empty pass: if the line never moved during its creation, the checks in the
    // loop would prove nothing.
    EXPECT_GT(lineMoves, 0);
    system.RequestClose(Line().Handle());
  });
}

// Replays the call log from its first entry. The session runs before the first tick, so the bubble
// exists but has not been shown, and the line is the only window in the shown list.
TEST_F(ProgramTest, StartsWithAnEmptyTitleThenTheLineThenTheBubbleThenShowsTheLine) {
  RunProgram({"0", "50", "Top"}, [&] {
    const auto& calls = system.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, Kind::SetTitle);
    EXPECT_EQ(calls[0].text, "");
    std::vector<platform::NativeHandle> created, shown;
    for (const auto& call : calls) {
      if (call.kind == Kind::CreateWindow) created.push_back(call.window);
      if (call.kind == Kind::Show) {
        // Checked at the moment of each Show entry, as the final lists alone could not tell
        // whether showing came before the second creation.
        EXPECT_EQ(created.size(), 2u) << "a window was shown before both existed";
        shown.push_back(call.window);
      }
    }
    EXPECT_THAT(created, ElementsAre(Line().Handle(), Bubble().Handle()));
    EXPECT_THAT(shown, ElementsAre(Line().Handle()));
    EXPECT_TRUE(LineWindow().mainForm);
    EXPECT_FALSE(BubbleWindow().mainForm);
    system.RequestClose(Line().Handle());
  });
}

// At the first tick the bubble is placed at 768, below the line and off the screen. Ctrl+Up then
// moves the line one pixel, from 765 to 764, and that move places the bubble anew.
TEST_F(ProgramTest, AfterABottomEdgeStartTheFirstMoveBringsTheBubbleAboveTheLine) {
  RunStarted({"0", "765"}, [&] {
    ASSERT_TRUE(system.PressKey(platform::VK_UP, platform::ssCtrl));
    ExpectLineAt(0, 764);
    // The bubble is 60 high and keeps a gap of 3 above the line, so its top is 764 - 3 - 60 = 701.
    ExpectBubbleAt(0, 764 - 3 - 60);
  });
}

// The session closes the line itself, so RunStarted sees the quit request and sends no second one.
TEST_F(ProgramTest, ClosingTheLineThroughTheWindowSystemEndsTheProgram) {
  RunStarted({"0", "50"}, [&] {
    ASSERT_TRUE(system.RequestClose(Line().Handle()));
    EXPECT_TRUE(system.QuitRequested());
    EXPECT_FALSE(LineWindow().visible);
    // With the line closed, no window is left to take the key, so the press reports false.
    EXPECT_FALSE(system.PressKey(platform::VK_DOWN));
  });
  // Counted after RunProgram has returned, when main has destroyed both forms and the backend is
  // detached.
  EXPECT_EQ(system.WindowCount(), 0u);
  EXPECT_EQ(system.RunningTimers(), 0u);
}

// Both runs share one backend and the program's global variables, so anything the first run leaves
// behind would show in the second. The first sets a position, a title and a new name; the second,
// without arguments, must be centred, untitled and unnamed.
TEST_F(ProgramTest, EachRunStartsAfresh) {
  // Queued before the program starts, so that the answer is ready when the menu command prompts
  // for a name.
  system.AnswerPrompt("First");
  RunStarted({"1", "100", "One"}, [&] { RunMenuCommand({"Новое имя"}); });
  EXPECT_EQ(ui::Form1, nullptr);
  EXPECT_EQ(ui::Dlg_Info, nullptr);
  EXPECT_FALSE(ui::InfoReady);
  EXPECT_EQ(system.WindowCount(), 0u);
  EXPECT_EQ(platform::Application.Title(), "");

  RunStarted({}, [&] {
    ExpectLineAt(0, 382);
    EXPECT_EQ(system.ApplicationTitle(), "");
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre("y=382"));
  });
  EXPECT_EQ(system.WindowCount(), 0u);
}

}  // namespace
}  // namespace guideline_test
