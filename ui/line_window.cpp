#include "ui/line_window.h"

#include "platform/application.h"
#include "ui/bridge.h"
#include "ui/info_bubble.h"
#include "ui/translucency.h"

namespace ui {

TForm1* Form1 = nullptr;

namespace {

// The line window's design-time properties. The colour and the geometry are replaced at
// creation by those of the start-up arguments.
struct TimerResource {
  bool enabled;
  int intervalMs;
};
struct Form1Resource {
  platform::FormResource form;
  platform::LabelResource label1;
  TimerResource timer1;
};
const Form1Resource Form1Design{
    .form = {.formStyle = platform::FormStyle::fsStayOnTop,
             .position = platform::Position::poScreenCenter,
             .color = platform::clBtnFace,
             .designBounds = {192, 114, 192 + 320, 114 + 240},
             .font = {.Name = "MS Sans Serif", .HeightPixels = 11},
             .hint = {},
             .showHint = false},
    .label1 = {},  // no caption: it draws nothing itself
    .timer1 = {.enabled = false, .intervalMs = 100},
};

}  // namespace

TForm1::TForm1()
    : Form(Form1Design.form),
      Label1(*this, Form1Design.label1),
      Timer1(Form1Design.timer1.enabled, Form1Design.timer1.intervalMs) {
  OnCreate = [this] { FormCreate(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnKeyDown = [this](int& key, platform::ShiftState shift) { FormKeyDown(key, shift); };
  OnPaint = [this](platform::Canvas& canvas) { FormPaint(canvas); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
}

void TForm1::FormCreate() {
  const guideline::StartArguments start =
      guideline::ApplyStartArguments(platform::ParamList(), CurrentScreen());
  line_ = start.state;
  platform::Application.SetTitle(start.title);
  using Field = guideline::StartAssignment::Field;
  for (const guideline::StartAssignment& a : start.assignments) {
    switch (a.field) {
      case Field::Color:
        SetColor(a.color);
        break;
      case Field::Left:
        SetLeft(a.value);
        break;
      case Field::Top:
        SetTop(a.value);
        break;
      case Field::Width:
        SetWidth(a.value);
        break;
      case Field::Height:
        SetHeight(a.value);
        break;
    }
  }
  // The line is not created layered, so this leaves it opaque.
  MakeTranslucent(Handle(), guideline::Silver);
  Timer1.SetEnabled(true);
}

// Two rows (columns) of the band colour over the window colour: red on yellow, blue on aqua.
void TForm1::FormPaint(platform::Canvas& canvas) {
  if (guideline::IsVertical(line_)) {
    canvas.Brush.Color = guideline::Blue;
    const int w = Width() / 2;
    canvas.FillRect({w - 1, 0, w + 1, Height()});
  } else {
    canvas.Brush.Color = guideline::Red;
    const int h = Height() / 2;
    canvas.FillRect({0, h - 1, Width(), h + 1});
  }
}

void TForm1::FormKeyDown(int& key, platform::ShiftState shift) {
  if (auto step = guideline::KeyStep(key, shift, LineGeometry())) Apply(*step);
  for (guideline::WrapLine wrap; !wrap.Done();)
    if (auto move = wrap.Next(LineGeometry(), CurrentScreen())) Apply(*move);
}

void TForm1::FormCloseQuery(bool& canClose) { canClose = true; }

void TForm1::Timer1Timer() {
  Timer1.SetEnabled(false);
  if (!line_.FirstTick) return;
  line_.FirstTick = false;
  Dlg_Info->Show();
  if (auto move = guideline::FirstTickMove(platform::ParamList(), line_)) Apply(*move);
  platform::Application.ProcessMessages();
  Dlg_Info->Label1.SetCaption(Readout());
  const guideline::Point below = guideline::PlaceInfoBelow(LineGeometry(), line_.Orientation);
  Dlg_Info->SetLeft(below.Left);
  Dlg_Info->SetTop(below.Top);
  SetFocus();
}

void TForm1::Apply(const guideline::Move& move) {
  if (move.edge == guideline::Move::Edge::Left)
    SetLeft(move.value);
  else
    SetTop(move.value);
}

std::string TForm1::Readout() const {
  return guideline::ReadoutText(line_.LineName, line_.Orientation,
                                guideline::LineCoordinate(LineGeometry(), line_.Orientation));
}

void TForm1::Rename(std::string name) {
  line_.LineName = std::move(name);
  platform::Application.SetTitle(line_.LineName);
}

// Runs after every change of the line's position, whatever made it.
void TForm1::WMMove(platform::TWMMove& msg) {
  Form::WMMove(msg);
  if (Focused()) {
    if (auto pin = guideline::PinLine(LineGeometry(), line_.Orientation)) Apply(*pin);
  }
  // The line moves during its own creation, before the bubble exists.
  if (!InfoReady) return;
  Dlg_Info->Label1.SetCaption(Readout());
  const guideline::Point beside = guideline::PlaceInfoBeside(
      LineGeometry(), Dlg_Info->Width(), Dlg_Info->Height(), CurrentScreen(), line_.Orientation);
  Dlg_Info->SetLeft(beside.Left);
  Dlg_Info->SetTop(beside.Top);
  SetFocus();
}

// The whole line acts as a title bar, so the system's move loop drags it.
void TForm1::WMNCHitTest(platform::TWMNCHitTest& msg) {
  Form::WMNCHitTest(msg);
  if (msg.Result == platform::HTCLIENT) msg.Result = platform::HTCAPTION;
}

}  // namespace ui
