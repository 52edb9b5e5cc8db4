// Runs the whole program on the simulated window system: the test's session runs inside
// the event loop, and the program returns once its line window has closed.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logic/line_logic.h"
#include "platform/headless/headless_backend.h"
#include "ui/info_bubble.h"
#include "ui/line_window.h"

namespace guideline_test {

using platform::headless::Point;
using platform::headless::Window;

inline platform::Rgb Px(guideline::Rgb c) { return {c.r, c.g, c.b}; }

class ProgramTest : public ::testing::Test {
 protected:
  static constexpr int ScreenWidth = 1024, ScreenHeight = 768;
  static constexpr int FirstTickMs = 100;

  ProgramTest() { system.SetScreenSize(ScreenWidth, ScreenHeight); }
  // Nothing went wrong in the window system: no leaks, no misuse, no unanswered prompt.
  void TearDown() override { EXPECT_THAT(system.Problems(), ::testing::IsEmpty()); }

  // Starts the program with `args` and runs `session` inside its event loop.
  void RunProgram(std::vector<std::string> args, std::function<void()> session);
  // The same, after the first tick; the program is closed through the window system
  // when `session` has run, unless the session closed it.
  void RunStarted(std::vector<std::string> args, std::function<void()> session);

  // ---- inside a session ----
  static ui::TForm1& Line() { return *ui::Form1; }
  static ui::TDlg_Info& Bubble() { return *ui::Dlg_Info; }
  const Window& LineWindow() const { return system.Get(ui::Form1->Handle()); }
  const Window& BubbleWindow() const { return system.Get(ui::Dlg_Info->Handle()); }
  bool LineHasFocus() const { return system.ActiveWindow() == ui::Form1->Handle(); }
  Point BubbleCentre() const;
  Point LineMiddle() const;
  // Right-clicks the bubble and chooses `path` from the menu that opens.
  void RunMenuCommand(std::vector<std::string> path, std::function<void()> whileOpen = {});

  // The line's and the bubble's positions, as their forms record them and as the
  // window system has them.
  void ExpectLineAt(int left, int top) const;
  void ExpectBubbleAt(int left, int top) const;

  platform::headless::HeadlessBackend system;
};

}  // namespace guideline_test
