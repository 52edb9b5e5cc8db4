/*
 * Runs the program's real main function inside the test process, on the simulated window system.
 * The session is stored first, then the backend is attached with the arguments, and GuidelineMain
 * calls back into the session from its event loop; detaching comes last, once main has returned.
 */
#include "tests/ui/program_session.h"

#include "platform/application.h"
#include "ui/guideline_main.h"

namespace guideline_test {

void ProgramTest::RunProgram(std::vector<std::string> args, std::function<void()> session) {
  system.SetSession(std::move(session));
  platform::Attach(system, std::move(args));
  EXPECT_EQ(ui::GuidelineMain(), 0);
  platform::Detach();
}

void ProgramTest::RunStarted(std::vector<std::string> args, std::function<void()> session) {
  RunProgram(std::move(args), [this, session = std::move(session)] {
    system.AdvanceTime(FirstTickMs);
    session();
    // The event loop ends through a close request, so a session that leaves the line open gets one
    // here. After a quit, Form1 is not touched again.
    if (!system.QuitRequested()) system.RequestClose(ui::Form1->Handle());
  });
}

Point ProgramTest::BubbleCentre() const {
  const platform::Rect b = BubbleWindow().bounds;
  return {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
}

Point ProgramTest::LineMiddle() const {
  const platform::Rect b = LineWindow().bounds;
  return {(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
}

void ProgramTest::RunMenuCommand(std::vector<std::string> path, std::function<void()> whileOpen) {
  // The choice is registered before the click, because the click itself opens the menu.
  system.ChooseMenu(std::move(path), std::move(whileOpen));
  EXPECT_TRUE(system.Click(platform::MouseButton::mbRight, BubbleCentre()));
}

void ProgramTest::ExpectLineAt(int left, int top) const {
  EXPECT_EQ(Line().Left(), left);
  EXPECT_EQ(Line().Top(), top);
  EXPECT_EQ(LineWindow().bounds.Left, left);
  EXPECT_EQ(LineWindow().bounds.Top, top);
}

void ProgramTest::ExpectBubbleAt(int left, int top) const {
  EXPECT_EQ(Bubble().Left(), left);
  EXPECT_EQ(Bubble().Top(), top);
  EXPECT_EQ(BubbleWindow().bounds.Left, left);
  EXPECT_EQ(BubbleWindow().bounds.Top, top);
}

}  // namespace guideline_test
