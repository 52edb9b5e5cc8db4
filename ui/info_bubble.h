// The info bubble: a small oval, translucent window beside the line that shows the
// line's name and coordinate and carries the menu of line commands.
#pragma once

#include "platform/controls.h"
#include "platform/form.h"

namespace ui {

class TDlg_Info : public platform::Form {
 public:
  TDlg_Info();

  platform::Label Label1;  // the readout, centred and wrapped
  platform::PopupMenu PopupMenu1;
  platform::MenuItem N2, N3, N5, N4, N6, N7, N8, N9, N1;

  void FormCreate();
  void Label1MouseUp(platform::MouseButton button, platform::ShiftState shift, int x, int y);
  void FormMouseUp(platform::MouseButton button, platform::ShiftState shift, int x, int y);
  void N2Click();  // rename
  void N5Click();  // to the start
  void N4Click();  // to the centre
  void N6Click();  // to the end
  void N8Click();  // to a typed coordinate
  void N1Click();  // close the program

 protected:
  void CreateParams(platform::CreateParamsRec& params) override;
};

// The one bubble of the process; null outside a run.
extern TDlg_Info* Dlg_Info;
// Set once the bubble exists; until then the line's moves leave it alone.
extern bool InfoReady;

}  // namespace ui
