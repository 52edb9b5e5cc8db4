#include "ui/guideline_main.h"

#include <utility>

#include "logic/line_logic.h"
#include "platform/application.h"
#include "platform/program.h"
#include "ui/info_bubble.h"
#include "ui/line_window.h"

namespace ui {

int GuidelineMain() {
  platform::Application.Initialize();
  platform::Application.SetTitle("");
  // The line first: its creation moves it before the bubble exists.
  platform::Application.CreateForm(Form1);
  platform::Application.CreateForm(Dlg_Info);
  platform::Application.Run();
  // The process ends here; both windows go with it.
  platform::Application.DestroyForms();
  Form1 = nullptr;
  Dlg_Info = nullptr;
  InfoReady = false;
  return 0;
}

}  // namespace ui

namespace platform {

int ProgramMain(Backend& backend, CommandLine commandLine) {
  // A whole command line (Windows) is split by the program's own rules.
  std::vector<std::string> args = commandLine.isWhole
                                      ? guideline::SplitCommandLine(commandLine.whole)
                                      : std::move(commandLine.arguments);
  Attach(backend, std::move(args));
  const int status = ui::GuidelineMain();
  Detach();
  return status;
}

}  // namespace platform
