// The bubble's menu: moving the line, the typed coordinate, renaming, closing.
#include <string>

#include "tests/ui/program_session.h"

namespace guideline_test {
namespace {

using platform::headless::MenuEntry;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each of these is the path of captions from the menu's top level down to one command. The text
// must match the captions asserted in the first test below, because a command is chosen by its
// caption.
const std::vector<std::string> ToStart{"Переместить в", "начало"};
const std::vector<std::string> ToCentre{"Переместить в", "центр"};
const std::vector<std::string> ToEnd{"Переместить в", "конец"};
const std::vector<std::string> ToTyped{"Переместить в", "Куда скажут"};
const std::vector<std::string> Rename{"Новое имя"};
const std::vector<std::string> CloseProgram{"Закрыть"};

// The answer to a menu is set before the click that opens it, so DismissMenu comes first. What the
// menu showed is then read from the record in Menus().
TEST_F(ProgramTest, TheMenuOffersItsCommandsInOrderAndTheBubbleItsHint) {
  RunStarted({"0", "200"}, [&] {
    system.DismissMenu();
    ASSERT_TRUE(system.Click(platform::MouseButton::mbRight, BubbleCentre()));
    ASSERT_EQ(system.Menus().size(), 1u);
    // An entry is a caption with its submenu's entries, and an empty list means it has none. The
    // comparison covers order and nesting, separators ("-") included.
    const std::vector<MenuEntry> expected{
        {"Новое имя", {}},
        {"Переместить в",
         {{"начало", {}}, {"центр", {}}, {"конец", {}}, {"-", {}}, {"Куда скажут", {}}}},
        {"-", {}},
        {"Закрыть", {}}};
    EXPECT_EQ(system.Menus()[0].entries, expected);
    EXPECT_EQ(Bubble().Resource().hint, "Правая кнопка мыши - меню");
    EXPECT_TRUE(Bubble().Resource().showHint);
    EXPECT_EQ(Bubble().Label1.Resource().hint, "Правая кнопка мыши - меню");
    EXPECT_TRUE(Bubble().Label1.Resource().showHint);
  });
}

// The arguments are the program's own: "1" first for a vertical line or "0" for a horizontal one,
// then its position. The expected left and top are the line's corner after the command, and bubble
// is the bubble's corner.
struct MoveCase {
  const char* name;
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  std::vector<std::string> command;
  int left, top;
  Point bubble;
};

class MoveCommand : public ProgramTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCommand, PutsTheLineInPlaceAndLeavesTheFocusOnIt) {
  const MoveCase& c = GetParam();
  const bool vertical = c.args[0] == "1";
  RunStarted(c.args, [&] {
    // Wherever the focus went while the menu was open, the command brings it back.
    RunMenuCommand(c.command, [&] { system.ActivateOtherApplication(); });
    ExpectLineAt(c.left, c.top);
    ExpectBubbleAt(c.bubble.x, c.bubble.y);
    EXPECT_TRUE(LineHasFocus());
    // The arrow keys work at once, without clicking the line.
    ASSERT_TRUE(system.PressKey(vertical ? platform::VK_LEFT : platform::VK_UP, platform::ssCtrl));
    // With Ctrl an arrow moves the line by one pixel. From the start this gives -1, which does not
    // wrap to the far edge because part of the 3-pixel line is still on screen.
    ExpectLineAt(vertical ? c.left - 1 : 0, vertical ? 0 : c.top - 1);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MoveCommand,
    ::testing::Values(MoveCase{"HorizontalToStart", {"0", "200"}, ToStart, 0, 0, {0, 3}},
                      MoveCase{"HorizontalToCentre", {"0", "200"}, ToCentre, 0, 384, {0, 387}},
                      MoveCase{"HorizontalToEnd", {"0", "200"}, ToEnd, 0, 765, {0, 765 - 63}},
                      MoveCase{"VerticalToStart", {"1", "500"}, ToStart, 0, 0, {3, 0}},
                      MoveCase{"VerticalToCentre", {"1", "500"}, ToCentre, 512, 0, {515, 0}},
                      MoveCase{"VerticalToEnd", {"1", "500"}, ToEnd, 1021, 0, {1021 - 73, 0}},
                      // Already there: nothing moves, and still the focus comes back.
                      MoveCase{"AlreadyAtTheStart", {"0", "0"}, ToStart, 0, 0, {0, 3}},
                      MoveCase{"AlreadyAtTheEnd", {"1", "1021"}, ToEnd, 1021, 0, {1024, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A size remembered from the start would put the line at 765 and 384 instead of 600 - 3 = 597 and
// 600 / 2 = 300.
TEST_F(ProgramTest, MoveCommandsReadTheScreenAsItIsNow) {
  RunStarted({"0", "200"}, [&] {
    system.SetScreenSize(800, 600);
    RunMenuCommand(ToEnd);
    ExpectLineAt(0, 597);
    RunMenuCommand(ToCentre);
    ExpectLineAt(0, 300);
  });
}

// The screen is read once the prompt has closed: it shrank while the prompt was open.
TEST_F(ProgramTest, ATypedCoordinateIsClampedToTheScreenAsItIsWhenThePromptCloses) {
  system.AnswerPrompt("700", [&] { system.SetScreenSize(800, 600); });
  RunStarted({"0", "200"}, [&] {
    RunMenuCommand({"Переместить в", "Куда скажут"});
    // 700 would have fitted the old height of 768. A horizontal line is clamped to the height
    // itself, not to the height less its thickness, hence 600 and not 597.
    ExpectLineAt(0, 600);
    EXPECT_TRUE(LineHasFocus());
  });
}

struct TypedCase {
  const char* name;
  friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  std::optional<std::string> answer;  // none: cancelled
  int left, top;
  std::string readout;
};

class TypedCoordinate : public ProgramTest, public ::testing::WithParamInterface<TypedCase> {};

// A vertical line's coordinate is its right edge, so 3 is taken off the number after clamping.
// 5000 becomes 1024 - 3 = 1021, which puts Left at 1018 and the readout at x=1021. In the same way
// -7 becomes 0 and Left becomes -3.
TEST_P(TypedCoordinate, MovesTheLineToTheAnswerAndGivesTheFocusBack) {
  const TypedCase& c = GetParam();
  const bool vertical = c.args[0] == "1";
  if (c.answer)
    system.AnswerPrompt(*c.answer);
  else
    system.CancelPrompt();
  RunStarted(c.args, [&] {
    // This has to be read before the command runs, because the prompt offers the place the line
    // had when it opened.
    const std::string initial =
        vertical ? std::to_string(Line().Left() + 3) : std::to_string(Line().Top());
    RunMenuCommand(ToTyped);
    ASSERT_EQ(system.Prompts().size(), 1u);
    const auto& prompt = system.Prompts()[0];
    EXPECT_EQ(prompt.caption, "Переместить");
    EXPECT_EQ(prompt.text, vertical ? "Введите X" : "Введите Y");
    EXPECT_EQ(prompt.initial, initial);
    EXPECT_EQ(prompt.maxLength, 255u);
    ExpectLineAt(c.left, c.top);
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre(c.readout));
    EXPECT_TRUE(LineHasFocus());
  });
}

// Text that is no number counts as 0 and moves the line, while a blank answer leaves it in place
// just as cancelling does. 2000 stops at 768, one row past the last visible one.
INSTANTIATE_TEST_SUITE_P(
    Horizontal, TypedCoordinate,
    ::testing::Values(TypedCase{"Number", {"0", "200"}, "300", 0, 300, "y=300"},
                      TypedCase{"Padded", {"0", "200"}, " \t300 ", 0, 300, "y=300"},
                      TypedCase{"Hexadecimal", {"0", "200"}, "$10", 0, 16, "y=16"},
                      TypedCase{"BelowTheScreen", {"0", "200"}, "2000", 0, 768, "y=768"},
                      TypedCase{"Negative", {"0", "200"}, "-7", 0, 0, "y=0"},
                      TypedCase{"NotANumber", {"0", "200"}, "abc", 0, 0, "y=0"},
                      TypedCase{"Empty", {"0", "200"}, "", 0, 200, "y=200"},
                      TypedCase{"Blank", {"0", "200"}, "   ", 0, 200, "y=200"},
                      TypedCase{"Cancelled", {"0", "200"}, std::nullopt, 0, 200, "y=200"}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed vertical coordinate is the one the readout shows, right of the line.
INSTANTIATE_TEST_SUITE_P(
    Vertical, TypedCoordinate,
    ::testing::Values(TypedCase{"Number", {"1", "500"}, "100", 97, 0, "x=100"},
                      TypedCase{"BeyondTheScreen", {"1", "500"}, "5000", 1018, 0, "x=1021"},
                      TypedCase{"Negative", {"1", "500"}, "-7", -3, 0, "x=0"},
                      TypedCase{"NotANumber", {"1", "500"}, "abc", -3, 0, "x=0"},
                      TypedCase{"Blank", {"1", "500"}, " ", 500, 0, "x=503"},
                      TypedCase{"Cancelled", {"1", "500"}, std::nullopt, 500, 0, "x=503"}),
    [](const auto& info) { return std::string(info.param.name); });

// The offered text and the typed answer must use the same edge: 500 + 3 is offered as 503, and 503
// - 3 is 500 again. If one side lost the offset, each accepted prompt would shift the line by 3.
TEST_F(ProgramTest, AcceptingTheOfferedCoordinateLeavesTheLineWhereItIs) {
  system.AcceptPrompt();
  RunStarted({"1", "500"}, [&] {
    RunMenuCommand(ToTyped);
    ExpectLineAt(500, 0);
    EXPECT_EQ(system.Prompts().at(0).answer, "503");
    EXPECT_TRUE(LineHasFocus());
  });
}

TEST_F(ProgramTest, WhileAPromptIsOpenTheWindowsTakeNoInputAndAreNotTopmost) {
  RunStarted({"0", "200"}, [&] {
    // The callback runs while the prompt is open, before its answer takes effect, so the line is
    // still at 200 inside it.
    system.AnswerPrompt("300", [&] {
      for (const Window* w : {&LineWindow(), &BubbleWindow()}) {
        EXPECT_FALSE(w->topmost);
        EXPECT_FALSE(w->inputEnabled);
      }
      EXPECT_FALSE(system.PressKey(platform::VK_DOWN));
      EXPECT_FALSE(system.Click(platform::MouseButton::mbRight, BubbleCentre()));
      EXPECT_FALSE(system.Drag(LineMiddle(), {{0, 50}}));
      // The key alone would have moved the line by 10 and the drag by 50.
      ExpectLineAt(0, 200);
    });
    RunMenuCommand(ToTyped);
    EXPECT_TRUE(system.Prompts().at(0).windowsBlocked);
    ExpectLineAt(0, 300);
    // Both properties must come back once the prompt closes, or the line would stay under other
    // windows and deaf to keys.
    for (const Window* w : {&LineWindow(), &BubbleWindow()}) {
      EXPECT_TRUE(w->topmost);
      EXPECT_TRUE(w->inputEnabled);
    }
    EXPECT_EQ(system.RefusedFocusRequests(), 0);
  });
}

TEST_F(ProgramTest, ARightClickWhileTheMenuIsOpenOpensNoSecondMenu) {
  // The X11 backend serves the program's events while its helper opens the menu, so a
  // quick second right click reaches the bubble with the first menu still open.
  RunStarted({"0", "200"}, [&] {
    // The results of these clicks are left unchecked on purpose; what counts is that no further
    // menu is recorded.
    RunMenuCommand(ToEnd, [&] {
      system.Click(platform::MouseButton::mbRight, BubbleCentre());
      system.Click(platform::MouseButton::mbRight, BubbleCentre());
    });
    EXPECT_EQ(system.Menus().size(), 1u);
    ExpectLineAt(0, 765);  // the first menu's choice still counts
    // The menu is closed now: the next right click opens it again.
    system.DismissMenu();
    ASSERT_TRUE(system.Click(platform::MouseButton::mbRight, BubbleCentre()));
    // Menus() keeps the earlier menus, so the reopened one is the second.
    EXPECT_EQ(system.Menus().size(), 2u);
  });
}

// The title is expected both as the application's title and as its taskbar entry. shown holds the
// bubble's lines: with a name, the coordinate moves to a second line that starts with a blank.
struct RenameCase {
  const char* name;
  friend void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }
  std::optional<std::string> answer;  // none: cancelled
  std::string title;
  std::vector<std::string> shown;
};

class Renaming : public ProgramTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Renaming, NamesTheLineInBracketsAndTitlesTheProgramAfterIt) {
  const RenameCase& c = GetParam();
  if (c.answer)
    system.AnswerPrompt(*c.answer);
  else
    system.CancelPrompt();
  RunStarted({"0", "200", "Old"}, [&] {
    // Renaming changes the text only, so the bubble must keep both its place and its size.
    const platform::Rect bubbleBefore = BubbleWindow().bounds;
    RunMenuCommand(Rename);
    ASSERT_EQ(system.Prompts().size(), 1u);
    EXPECT_EQ(system.Prompts()[0].caption, "Новое имя линии");
    EXPECT_EQ(system.Prompts()[0].text, "Введите");
    // The prompt starts empty rather than with the old name, so accepting it untouched clears the
    // name.
    EXPECT_EQ(system.Prompts()[0].initial, "");
    EXPECT_EQ(system.ApplicationTitle(), c.title);
    EXPECT_THAT(system.TaskbarEntries(), ElementsAre(c.title));
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAreArray(c.shown));
    EXPECT_EQ(BubbleWindow().bounds, bubbleBefore);
    ExpectLineAt(0, 200);
    EXPECT_TRUE(LineHasFocus());
  });
}

// Blanks are stripped from both ends before the brackets go on, and an empty result gets no
// brackets. Brackets the user typed are kept inside the added pair. "Old" came from the command
// line and is shown without any.
INSTANTIATE_TEST_SUITE_P(
    Answers, Renaming,
    ::testing::Values(RenameCase{"Plain", "Top", "[Top]", {"[Top]", " y=200"}},
                      RenameCase{"Padded", " \tTop  ", "[Top]", {"[Top]", " y=200"}},
                      RenameCase{"TypedBrackets", "[a]", "[[a]]", {"[[a]]", " y=200"}},
                      RenameCase{"InnerBlank", "a b", "[a b]", {"[a b]", " y=200"}},
                      RenameCase{"Empty", "", "", {"y=200"}},
                      RenameCase{"Blank", "  ", "", {"y=200"}},
                      RenameCase{"Cancelled", std::nullopt, "Old", {"Old", " y=200"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, ARenamedLineKeepsItsNameAsItMoves) {
  system.AnswerPrompt("Top");
  RunStarted({"1", "500"}, [&] {
    RunMenuCommand(Rename);
    ASSERT_TRUE(system.PressKey(platform::VK_RIGHT));
    // A plain arrow moves by 10, from 500 to 510, and the readout adds the thickness: 513.
    EXPECT_THAT(system.DisplayedLines(Bubble().Handle()), ElementsAre("[Top]", " x=513"));
    EXPECT_EQ(system.ApplicationTitle(), "[Top]");
  });
}

TEST_F(ProgramTest, CloseInTheMenuEndsTheProgram) {
  RunStarted({"0", "200"}, [&] {
    RunMenuCommand(CloseProgram);
    // Inside the session the form can still be examined: it is hidden and the quit is requested.
    // That the windows are gone can be checked only after RunStarted returns.
    EXPECT_TRUE(system.QuitRequested());
    EXPECT_FALSE(Line().Visible());
    EXPECT_FALSE(LineWindow().visible);
  });
  EXPECT_EQ(system.WindowCount(), 0u);
}

}  // namespace
}  // namespace guideline_test
