/*
 * Builds the bubble with its menu and turns menu choices into changes of the line window, Form1. A
 * move command has the guideline functions work out a move from the line's current state and
 * passes it to Form1->Apply, whose setter runs the line's move handler. That handler rewrites the
 * label and repositions the bubble, so the move commands here leave both alone. The click handlers
 * use Form1 unchecked, so the line window must exist before they run.
 */
#include "ui/info_bubble.h"

#include <string>

#include "logic/line_logic.h"
#include "platform/application.h"
#include "platform/system.h"
#include "ui/bridge.h"
#include "ui/line_window.h"
#include "ui/translucency.h"

namespace ui {

TDlg_Info* Dlg_Info = nullptr;
bool InfoReady = false;

namespace {

// The bubble's design-time properties, its menu included.
struct MenuResource {
  // In menu order, not numeric order: designated initialisers must follow the order of
  // declaration.
  const char *n2, *n3, *n5, *n4, *n6, *n7, *n8, *n9, *n1;
};
struct Dlg_InfoResource {
  platform::FormResource form;
  platform::LabelResource label1;
  MenuResource popupMenu1;
};
constexpr const char* Hint = "Правая кнопка мыши - меню";
const Dlg_InfoResource Dlg_InfoDesign{
    .form = {.formStyle = platform::FormStyle::fsStayOnTop,
             .position = platform::Position::poScreenCenter,
             .color = platform::clInfoBk,
             .designBounds = {400, 300, 400 + 160, 300 + 90},
             .font = {.Name = "MS Sans Serif", .HeightPixels = 11},
             .hint = Hint,
             .showHint = true},
    .label1 = {.centred = true, .wordWrap = true, .hint = Hint, .showHint = true},
    .popupMenu1 = {.n2 = "Новое имя",
                   .n3 = "Переместить в",
                   .n5 = "начало",
                   .n4 = "центр",
                   .n6 = "конец",
                   .n7 = "-",
                   .n8 = "Куда скажут",
                   .n9 = "-",
                   .n1 = "Закрыть"},
};

// The bubble's size, set at creation; its shape is the ellipse inscribed in it.
constexpr int BubbleWidth = 70, BubbleHeight = 60;

}  // namespace

TDlg_Info::TDlg_Info()
    : Form(Dlg_InfoDesign.form),
      Label1(*this, Dlg_InfoDesign.label1),
      N2(Dlg_InfoDesign.popupMenu1.n2),
      N3(Dlg_InfoDesign.popupMenu1.n3),
      N5(Dlg_InfoDesign.popupMenu1.n5),
      N4(Dlg_InfoDesign.popupMenu1.n4),
      N6(Dlg_InfoDesign.popupMenu1.n6),
      N7(Dlg_InfoDesign.popupMenu1.n7),
      N8(Dlg_InfoDesign.popupMenu1.n8),
      N9(Dlg_InfoDesign.popupMenu1.n9),
      N1(Dlg_InfoDesign.popupMenu1.n1) {
  // N3 only holds the submenu and N7 and N9 are separators, so these three get no click handler
  // below.
  PopupMenu1.Add(N2);
  PopupMenu1.Add(N3);
  N3.Add(N5);
  N3.Add(N4);
  N3.Add(N6);
  N3.Add(N7);
  N3.Add(N8);
  PopupMenu1.Add(N9);
  PopupMenu1.Add(N1);
  popupMenu = &PopupMenu1;
  // The label shares the form's menu and has its own mouse-up handler below, so clicking the text
  // acts like clicking the form.
  Label1.popupMenu = &PopupMenu1;

  OnCreate = [this] { FormCreate(); };
  OnMouseUp = [this](platform::MouseButton b, platform::ShiftState s, int x, int y) {
    FormMouseUp(b, s, x, y);
  };
  Label1.OnMouseUp = [this](platform::MouseButton b, platform::ShiftState s, int x, int y) {
    Label1MouseUp(b, s, x, y);
  };
  N2.OnClick = [this] { N2Click(); };
  N5.OnClick = [this] { N5Click(); };
  N4.OnClick = [this] { N4Click(); };
  N6.OnClick = [this] { N6Click(); };
  N8.OnClick = [this] { N8Click(); };
  N1.OnClick = [this] { N1Click(); };
}

// The bubble is layered from its creation on, so it can be made translucent.
void TDlg_Info::CreateParams(platform::CreateParamsRec& params) {
  Form::CreateParams(params);
  params.ExStyle |= platform::WS_EX_LAYERED;
}

void TDlg_Info::FormCreate() {
  // Replaces the 160 by 90 design size with 70 by 60, before the region is built from the client
  // size.
  SetClientWidth(BubbleWidth);
  SetClientHeight(BubbleHeight);
  const platform::RegionHandle shape =
      platform::CreateEllipticRgn(0, 0, ClientWidth(), ClientHeight());
  // A refused shape is still ours; the bubble then stays rectangular.
  if (!platform::SetWindowRgn(Handle(), shape, true)) platform::DeleteObject(shape);
  // Set after the sizing, because from here on the line's move handler reads the bubble's width
  // and height to place it.
  InfoReady = true;
  MakeTranslucent(Handle(), guideline::Silver);
}

void TDlg_Info::Label1MouseUp(platform::MouseButton, platform::ShiftState, int, int) {
  // The line window handles the arrow keys, so a click on the bubble hands the focus back to it.
  Form1->SetFocus();
}

void TDlg_Info::FormMouseUp(platform::MouseButton, platform::ShiftState, int, int) {
  Form1->SetFocus();
}

void TDlg_Info::N2Click() {
  const guideline::Prompt prompt = guideline::RenamePrompt();
  std::string value = prompt.initial;
  const bool ok = platform::InputQuery(prompt.caption, prompt.text, value);
  if (auto name = guideline::RenameLine({ok, value})) {
    // Renaming moves nothing, so the label is refreshed here, after Rename because Readout uses
    // the new name.
    Form1->Rename(std::move(*name));
    Label1.SetCaption(Form1->Readout());
  }
  Form1->SetFocus();
}

void TDlg_Info::N5Click() {
  Form1->Apply(guideline::MoveToStart(Form1->Line()));
  Form1->SetFocus();
}

void TDlg_Info::N4Click() {
  Form1->Apply(guideline::MoveToCentre(Form1->Line(), CurrentScreen()));
  Form1->SetFocus();
}

void TDlg_Info::N6Click() {
  Form1->Apply(guideline::MoveToEnd(Form1->Line(), Form1->LineGeometry(), CurrentScreen()));
  Form1->SetFocus();
}

void TDlg_Info::N8Click() {
  const guideline::Prompt prompt =
      guideline::MoveToTypedPrompt(Form1->Line(), Form1->LineGeometry());
  std::string value = prompt.initial;
  // InputQuery edits value in place; MoveToTyped receives it with ok and may return no move, which
  // leaves the line where it is.
  const bool ok = platform::InputQuery(prompt.caption, prompt.text, value);
  // The line and the screen as they are once the prompt has closed.
  if (auto move = guideline::MoveToTyped(Form1->Line(), Form1->LineGeometry(), CurrentScreen(),
                                         {ok, value}))
    Form1->Apply(*move);
  Form1->SetFocus();
}

// Closing the line window ends the event loop and with it the program.
void TDlg_Info::N1Click() { Form1->Close(); }

}  // namespace ui
