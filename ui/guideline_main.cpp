#include "ui/guideline_main.h"

#include "platform/application.h"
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
