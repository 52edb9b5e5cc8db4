// The platform layer's contract with the program's windows, held against the headless
// window system: one row per promise that ui/ relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

using headless::Call;
using headless::HeadlessBackend;
using headless::Point;

// A form that records every run of its move handler.
class Probe : public Form {
 public:
  explicit Probe(const FormResource& resource) : Form(resource) {}
  std::vector<Point> moves;

 protected:
  // The inherited handler runs first; the position is then taken from the message, not from the
  // form, so the log shows what each message reported.
  void WMMove(TWMMove& msg) override {
    Form::WMMove(msg);
    moves.push_back({msg.XPos, msg.YPos});
  }
};

// The cases count from this place: setting Left to 50 must report 50,20, the 20 coming from here.
FormResource LineResource() {
  FormResource r;
  r.formStyle = FormStyle::fsStayOnTop;
  r.designBounds = Rect::OfSize(10, 20, 300, 3);
  return r;
}
// The size decides the centred position: on a 1024 by 768 screen a 70 by 60 form lands at 477,354.
FormResource CentredResource() {
  FormResource r;
  r.position = Position::poScreenCenter;
  r.designBounds = Rect::OfSize(400, 300, 70, 60);
  r.hint = "hint";
  r.showHint = true;
  return r;
}
// The main form, placed where it was designed.
class LineForm : public Probe {
 public:
  LineForm() : Probe(LineResource()) {}
};
// A form that the platform centres at its first show, with a hint.
class CentredForm : public Probe {
 public:
  CentredForm() : Probe(CentredResource()) {}
};

// Declared ahead because a case's function takes the fixture by reference, while the fixture is
// itself parameterised by the case.
class Contract;
struct ContractCase {
  const char* name;
  // GoogleTest finds this by argument lookup and prints the case's name instead of its bytes.
  friend void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }
  std::function<void(Contract&)> session;
};

class Contract : public ::testing::TestWithParam<ContractCase> {
 public:
  // Sets up the state in which each case starts: the line form is shown and the centred one has
  // never been, so a case can watch its first show. The logs are cleared last, so moves made
  // during set-up do not count.
  Contract() {
    system.SetScreenSize(1024, 768);
    Attach(system, {});
    Application.CreateForm(line);
    Application.CreateForm(centred);
    line->Show();
    line->moves.clear();
    centred->moves.clear();
  }
  // The body runs before the members are destroyed, so the platform lets go of the window system
  // while it still exists.
  ~Contract() override { Detach(); }

  std::vector<Point> Moves(const Probe& form) const { return form.moves; }
  const headless::Window& Native(const Form& form) const { return system.Get(form.Handle()); }
  // The flag is part of the match, which lets activation and deactivation be counted apart.
  int Calls(Call::Kind kind, bool flag) const {
    return static_cast<int>(
        std::count_if(system.Calls().begin(), system.Calls().end(),
                      [&](const Call& c) { return c.kind == kind && c.flag == flag; }));
  }

  HeadlessBackend system;
  LineForm* line = nullptr;
  CentredForm* centred = nullptr;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const ContractCase cases[] = {
    {"ASetterThatMovesRunsTheMoveHandlerBeforeReturning",
     [](Contract& t) {
       t.line->SetLeft(50);
       EXPECT_THAT(t.Moves(*t.line), ElementsAre(Point{50, 20}));
       t.line->SetLeft(50);    // the value it has: nothing
       t.line->SetWidth(400);  // no move
       EXPECT_THAT(t.Moves(*t.line), ElementsAre(Point{50, 20}));
       EXPECT_EQ(t.Native(*t.line).bounds, Rect::OfSize(50, 20, 400, 3));
     }},
    {"EchoesOfOurOwnMovesAreNoMoves",
     [](Contract& t) {
       // Both answers come from the loop after both requests.
       t.line->SetTop(30);
       t.line->SetTop(40);
       // The answer to the first request still says 30 when the form is already at 40. Taken as a
       // move, it would add a third entry to the log.
       Application.ProcessMessages();
       EXPECT_THAT(t.Moves(*t.line), ElementsAre(Point{10, 30}, Point{10, 40}));
       EXPECT_EQ(t.line->Top(), 40);
       EXPECT_EQ(t.Native(*t.line).bounds.Top, 40);
     }},
    {"AWindowManagersCorrectionKeepsTheRecord",
     [](Contract& t) {
       // This window manager allows no window above the top edge, so the request for -50 ends at
       // 0. The form goes on reporting the -50 it asked for, and the correction does not run the
       // move handler.
       t.system.SetWindowManager([](NativeHandle, const Rect& r) {
         return Rect::OfSize(r.Left, std::max(r.Top, 0), r.Width(), r.Height());
       });
       t.line->SetTop(-50);
       Application.ProcessMessages();
       EXPECT_THAT(t.Moves(*t.line), ElementsAre(Point{10, -50}));
       EXPECT_EQ(t.line->Top(), -50);
       EXPECT_EQ(t.Native(*t.line).bounds.Top, 0);
     }},
    {"AMoveOfTheWindowSystemsOwnRunsTheHandlerOnce",
     [](Contract& t) {
       EXPECT_TRUE(t.system.MoveBySystem(t.line->Handle(), {70, 80}));
       EXPECT_THAT(t.Moves(*t.line), ElementsAre(Point{70, 80}));
       EXPECT_EQ(t.line->Left(), 70);
       EXPECT_EQ(t.line->Top(), 80);
     }},
    {"TheFirstShowOfACentredFormCentresItAndNoLaterOne",
     [](Contract& t) {
       t.centred->Show();
       EXPECT_THAT(t.Moves(*t.centred), ElementsAre(Point{(1024 - 70) / 2, (768 - 60) / 2}));
       // Moves the form away from the centre, so that centring it again at the second show would
       // be noticed.
       t.centred->SetLeft(5);
       t.centred->Close();  // hides it
       t.centred->Show();
       EXPECT_EQ(t.centred->Left(), 5);
       EXPECT_EQ(t.Native(*t.centred).bounds.Left, 5);
     }},
    {"ShowingActivatesAndTheProgramHearsOfActivation",
     [](Contract& t) {
       EXPECT_TRUE(t.line->Focused());
       // The one activation so far comes from showing the line form in the fixture's constructor.
       EXPECT_EQ(t.Calls(Call::Kind::Activated, true), 1);
       t.system.ActivateOtherApplication();
       EXPECT_FALSE(t.line->Focused());
       EXPECT_EQ(t.Calls(Call::Kind::Activated, false), 1);
       EXPECT_TRUE(t.line->SetFocus());
       EXPECT_TRUE(t.line->Focused());
       EXPECT_EQ(t.Calls(Call::Kind::Activated, true), 2);
     }},
    {"FocusOnAHiddenFormFails",
     [](Contract& t) {
       // The centred form has not been shown in this case; the failed call must also leave the
       // focus where it was.
       EXPECT_FALSE(t.centred->SetFocus());
       EXPECT_TRUE(t.line->Focused());
     }},
    {"APromptLiftsTopmostAndInputAndRestoresThem",
     [](Contract& t) {
       // The answer is arranged beforehand, because InputQuery does not return until the prompt is
       // over. Cancelling must leave the caller's text as it was.
       t.system.CancelPrompt();
       std::string value = "v";
       EXPECT_FALSE(InputQuery("c", "p", value));
       // This was recorded while the prompt was open; the two checks after it look at the window
       // once the prompt has gone.
       EXPECT_TRUE(t.system.Prompts().at(0).windowsBlocked);
       EXPECT_TRUE(t.Native(*t.line).topmost);
       EXPECT_TRUE(t.Native(*t.line).inputEnabled);
       EXPECT_EQ(value, "v");
     }},
    {"TheHintShowsWhereAndWhenTheRuleSays",
     [](Contract& t) {
       t.centred->Show();
       // Gives the focus back to the line form, since showing the other one activates it. The
       // later check can then tell whether the hint took the focus.
       t.line->SetFocus();
       const Rect b = t.Native(*t.centred).bounds;
       const Point on{b.Left + 30, b.Top + 30};
       t.system.MovePointer(on);
       // One millisecond short of the half second of rest, so the next step of 1 lands exactly on
       // the moment when the hint appears.
       t.system.AdvanceTime(499);
       EXPECT_EQ(t.system.Hint(), std::nullopt);
       t.system.AdvanceTime(1);
       EXPECT_EQ(t.system.Hint(), (headless::HintShown{"hint", {on.x, on.y + 20}}));
       EXPECT_TRUE(t.line->Focused()) << "the hint takes no focus";
       EXPECT_TRUE(t.system.PressKey(VK_DOWN));
       EXPECT_EQ(t.system.Hint(), std::nullopt);
     }},
};

TEST_P(Contract, Holds) {
  // The case runs inside the message loop that Run starts, so the session must be set first. Quit
  // ends the loop after the case, and the problems the window system noted are checked once Run
  // has returned.
  system.SetSession([this] {
    GetParam().session(*this);
    system.Quit();
  });
  system.Run();
  EXPECT_THAT(system.Problems(), IsEmpty());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Platform, Contract, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
