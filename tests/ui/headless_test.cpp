// The simulated window system's own checks, which the program's sessions rely on to
// catch leaks and misuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/application.h"
#include "platform/headless/headless_backend.h"
#include "platform/system.h"

namespace guideline_test {
namespace {

using platform::headless::HeadlessBackend;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

platform::FormResource PlainResource() {
  platform::FormResource r;
  r.designBounds = {10, 20, 110, 70};
  return r;
}

// Adds nothing to the shared resource, so the window behind it is created without WS_EX_LAYERED
// and serves as the counterpart of LayeredForm.
class PlainForm : public platform::Form {
 public:
  PlainForm() : Form(PlainResource()) {}
};

class LayeredForm : public platform::Form {
 public:
  LayeredForm() : Form(PlainResource()) {}

 protected:
  // The base class fills in the parameters first, and the bit is then added with OR. Assigning
  // ExStyle, or calling the base afterwards, could lose one side's flags.
  void CreateParams(platform::CreateParamsRec& params) override {
    Form::CreateParams(params);
    params.ExStyle |= platform::WS_EX_LAYERED;
  }
};

class HeadlessTest : public ::testing::Test {
 protected:
  // The backend is attached before any form is created, since the forms' windows have to come from
  // it. CreateForm stores the new form in the pointer it is given, so both members are usable once
  // SetUp ends.
  void SetUp() override {
    platform::Attach(system, {});
    platform::Application.CreateForm(plain);
    platform::Application.CreateForm(layered);
  }
  // Runs before the fixture's members are destroyed, so the platform layer lets go of system while
  // it still exists.
  void TearDown() override { platform::Detach(); }

  HeadlessBackend system;
  PlainForm* plain = nullptr;
  LayeredForm* layered = nullptr;
};

// One way of using the backend: act performs it, and problem is a fragment of the single report it
// must cause. PrintTo makes a failing test show the case's name instead of the raw bytes of the
// struct.
struct MisuseCase {
  const char* name;
  std::function<void(HeadlessBackend&, platform::NativeHandle)> act;
  const char* problem;  // empty: none expected
  friend void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }
};

class Misuse : public HeadlessTest, public ::testing::WithParamInterface<MisuseCase> {};

// ElementsAre with one matcher demands exactly one problem, so a misuse that is reported twice, or
// that sets off a second complaint, fails as surely as one that goes unnoticed. The handle of the
// plain form is passed to every case; those that need no window ignore it.
TEST_P(Misuse, IsReportedAsAProblem) {
  GetParam().act(system, plain->Handle());
  if (*GetParam().problem == '\0')
    EXPECT_THAT(system.Problems(), IsEmpty());
  else
    EXPECT_THAT(system.Problems(), ElementsAre(HasSubstr(GetParam().problem)));
}

INSTANTIATE_TEST_SUITE_P(
    Resources, Misuse,
    ::testing::Values(
        MisuseCase{
            "RegionNeverDeleted",
            [](HeadlessBackend& s, platform::NativeHandle) { s.CreateEllipticRgn(0, 0, 10, 10); },
            "never deleted"},
        MisuseCase{"RegionDeletedTwice",
                   [](HeadlessBackend& s, platform::NativeHandle) {
                     const auto r = s.CreateEllipticRgn(0, 0, 10, 10);
                     // This deletion is legitimate and ends the region's life. Only the next one
                     // may be reported, which the one-problem rule of the test checks.
                     s.DeleteObject(r);
                     s.DeleteObject(r);
                   },
                   "deleted twice"},
        MisuseCase{"RegionDeletedWhileAWindowOwnsIt",
                   [](HeadlessBackend& s, platform::NativeHandle w) {
                     const auto r = s.CreateEllipticRgn(0, 0, 10, 10);
                     // A region that SetWindowRgn accepts belongs to the window from then on, so
                     // the caller's deletion below is the misuse.
                     s.SetWindowRgn(w, r, true);
                     s.DeleteObject(r);
                   },
                   "while a window owns it"},
        MisuseCase{"RefusedRegionDeleted",
                   [](HeadlessBackend& s, platform::NativeHandle w) {
                     // The refusal is switched on before the call. A refused region stays with the
                     // caller, who has to delete it: the deletion must succeed and the problem
                     // list must stay empty.
                     s.SetRefuseWindowRegions(true);
                     const auto r = s.CreateEllipticRgn(0, 0, 10, 10);
                     EXPECT_FALSE(s.SetWindowRgn(w, r, true));
                     EXPECT_TRUE(s.DeleteObject(r));
                   },
                   ""},
        MisuseCase{"RegionReplacedByTheWindowsNextShape",
                   [](HeadlessBackend& s, platform::NativeHandle w) {
                     // Neither region is deleted here, and still no leak may be reported: the
                     // window takes over the first, and giving it the second disposes of the
                     // first.
                     EXPECT_TRUE(s.SetWindowRgn(w, s.CreateEllipticRgn(0, 0, 10, 10), true));
                     EXPECT_TRUE(s.SetWindowRgn(w, s.CreateEllipticRgn(0, 0, 20, 20), true));
                   },
                   ""},
        MisuseCase{"LibraryNotFreed",
                   [](HeadlessBackend& s, platform::NativeHandle) {
                     // The returned handle is dropped, so nothing can free the library before the
                     // problems are read.
                     s.LoadSystemLibrary("USER32.DLL", platform::SEM_NOOPENFILEERRORBOX);
                   },
                   "still loaded"},
        MisuseCase{"LibraryFreedTwice",
                   [](HeadlessBackend& s, platform::NativeHandle) {
                     const auto lib = s.LoadSystemLibrary("user32.dll", 0);
                     // One load is matched by one free; the second call finds nothing left to
                     // release.
                     s.FreeLibrary(lib);
                     s.FreeLibrary(lib);
                   },
                   "not loaded"},
        MisuseCase{"ExportCalledAfterFree",
                   [](HeadlessBackend& s, platform::NativeHandle w) {
                     const auto lib = s.LoadSystemLibrary("user32.dll", 0);
                     // The address is fetched while the library is loaded and called after it is
                     // freed. The call has to come back and leave a report, not crash the test.
                     const auto proc = reinterpret_cast<platform::SetLayeredWindowAttributesProc>(
                         s.GetProcAddress(lib, "SetLayeredWindowAttributes"));
                     s.FreeLibrary(lib);
                     proc(w, {}, 127, platform::LWA_ALPHA);
                   },
                   "after FreeLibrary"},
        MisuseCase{"PromptWithoutAnswer",
                   [](HeadlessBackend& s, platform::NativeHandle) {
                     EXPECT_EQ(s.InputQuery("c", "p", "v", 255), std::nullopt);
                   },
                   "no scripted answer"},
        MisuseCase{"AnswerNeverAsked",
                   [](HeadlessBackend& s, platform::NativeHandle) { s.AnswerPrompt("x"); },
                   "unused"},
        MisuseCase{"SessionLeavesTheProgramRunning",
                   [](HeadlessBackend& s, platform::NativeHandle) {
                     // The session does nothing, so Run comes back without anything having ended
                     // the program.
                     s.SetSession([] {});
                     s.Run();
                   },
                   "still running"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessTest, LayeredAttributesTakeEffectOnlyOnAWindowCreatedLayered) {
  const auto lib = platform::SafeLoadLibrary("user32.dll");
  const auto set = reinterpret_cast<platform::SetLayeredWindowAttributesProc>(
      platform::GetProcAddress(lib, "SetLayeredWindowAttributes"));
  // Stops the test before a null pointer could be called.
  ASSERT_NE(set, nullptr);
  const platform::Rgb key{192, 192, 192};
  // Both windows get the same call, so the style they were created with is all that can explain
  // the different results.
  EXPECT_FALSE(set(plain->Handle(), key, 127, platform::LWA_COLORKEY | platform::LWA_ALPHA));
  EXPECT_TRUE(set(layered->Handle(), key, 127, platform::LWA_COLORKEY | platform::LWA_ALPHA));
  // Has to come before the final check, because a library that is still loaded counts as a problem
  // itself.
  platform::FreeLibrary(lib);
  EXPECT_FALSE(system.Get(plain->Handle()).layeredAttributesSet);
  EXPECT_TRUE(system.Get(layered->Handle()).layeredAttributesSet);
  EXPECT_EQ(system.Get(layered->Handle()).alpha, 127);
  EXPECT_THAT(system.Problems(), IsEmpty());
}

TEST_F(HeadlessTest, APromptAnswerIsCutToTheFieldLengthInUtf16Units) {
  // Answers are used up in the order they are queued, one for each InputQuery. Each of these
  // letters is one UTF-16 unit but two bytes in UTF-8, so a limit of 3 must keep three letters;
  // counting bytes would cut inside the second.
  system.AnswerPrompt("абвгд");
  // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
  // the b would become part of the last one.
  system.AnswerPrompt(
      "a\xF0\x9F\x98\x80"
      "b");  // a, one character of two units, b
  EXPECT_EQ(system.InputQuery("c", "p", "", 3), "абв");
  // The first letter uses one unit and the next character needs two, which makes 3 against a limit
  // of 2. It is dropped whole, since half of a surrogate pair would not be valid text.
  EXPECT_EQ(system.InputQuery("c", "p", "", 2), "a");
}

TEST_F(HeadlessTest, ATopmostWindowStaysAboveOnesShownLater) {
  system.SetTopmost(layered->Handle(), true);
  layered->Show();
  plain->Show();
  // The order runs from the top down. The plain window was shown last and is active, yet it stays
  // below the topmost one: activation and stacking are separate.
  EXPECT_THAT(system.StackingOrder(), ElementsAre(layered->Handle(), plain->Handle()));
  EXPECT_EQ(system.ActiveWindow(), plain->Handle());
  system.SetTopmost(layered->Handle(), false);
  // With the topmost mark gone, showing the plain window again is enough to bring it to the front.
  plain->Show();
  EXPECT_THAT(system.StackingOrder(), ElementsAre(plain->Handle(), layered->Handle()));
}

}  // namespace
}  // namespace guideline_test
