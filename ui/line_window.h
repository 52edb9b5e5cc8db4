// The line window: a frameless, always-on-top band 3 pixels thick across the screen,
// moved by dragging it anywhere or by the arrow keys, and kept on its own axis.
#pragma once

#include <string>

#include "logic/line_logic.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace ui {

class TForm1 : public platform::Form {
 public:
  TForm1();

  platform::Label Label1;  // covers the client area; FormPaint draws on its surface
  platform::Timer Timer1;  // the one-shot start-up timer

  void FormCreate();
  void FormPaint(platform::Canvas& canvas);
  void FormKeyDown(int& key, platform::ShiftState shift);
  void FormCloseQuery(bool& canClose);
  void Timer1Timer();

  // ---- reached by the bubble's commands ----
  const guideline::LineState& Line() const { return line_; }
  guideline::Geometry LineGeometry() const { return {Left(), Top(), Width(), Height()}; }
  // One assignment to Left or Top, through its setter (so it runs the move handler).
  void Apply(const guideline::Move& move);
  // The bubble's text for the line as it stands now.
  std::string Readout() const;
  // A new name, which also becomes the application title.
  void Rename(std::string name);

 protected:
  void WMMove(platform::TWMMove& msg) override;
  void WMNCHitTest(platform::TWMNCHitTest& msg) override;

 private:
  guideline::LineState line_;
};

// The one line window of the process; null outside a run.
extern TForm1* Form1;

}  // namespace ui
