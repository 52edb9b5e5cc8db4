// The one rule that tells a window system's reports of a window's place apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/move_echoes.h"

namespace platform {
namespace {

using Report = MoveEchoes::Report;

struct Step {
  enum { Ask, Tell } what;
  Rect rect;
  std::uint64_t at = 0;
  Report expected = Report::Unchanged;  // for Tell
};
Step Ask(Rect r, std::uint64_t at = 0) { return {Step::Ask, r, at}; }
Step Tell(Rect r, Report expected, std::uint64_t at = 0) { return {Step::Tell, r, at, expected}; }

struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  std::uint64_t lateAnswerMs;
  std::vector<Step> steps;
};

const Rect A = Rect::OfSize(0, 200, 1024, 3), B = Rect::OfSize(0, 205, 1024, 3),
           C = Rect::OfSize(0, 215, 1024, 3), Far = Rect::OfSize(300, 400, 1024, 3);

const Case cases[] = {
    {"FirstReportIsWhereTheWindowIs", 0, {Tell(A, Report::ForeignMove)}},
    {"EchoOfOurRequest", 0, {Tell(A, Report::ForeignMove), Ask(B), Tell(B, Report::Echo)}},
    {"RepeatedNoticeChangesNothing",
     0,
     {Tell(A, Report::ForeignMove), Ask(B), Tell(B, Report::Echo), Tell(B, Report::Unchanged)}},
    // X answers two quick requests after both were made: neither is the user's.
    {"EchoesOfTwoRequestsInOrder",
     0,
     {Tell(A, Report::ForeignMove), Ask(B), Ask(C), Tell(B, Report::Echo), Tell(C, Report::Echo)}},
    // Only the last answer arrives: the earlier request was answered by it.
    {"AnswerToTheLaterRequestAnswersTheEarlier",
     0,
     {Tell(A, Report::ForeignMove), Ask(B), Ask(C), Tell(C, Report::Echo),
      Tell(Far, Report::ForeignMove)}},
    {"WindowManagerCorrection",
     0,
     {Tell(A, Report::ForeignMove), Ask(B), Tell(Far, Report::Correction),
      Tell(A, Report::ForeignMove)}},
    {"MoveOfTheWindowSystemsOwn",
     0,
     {Tell(A, Report::ForeignMove), Ask(B), Tell(B, Report::Echo), Tell(Far, Report::ForeignMove)}},
    {"ResizeInPlaceIsNoMove",
     0,
     {Tell(A, Report::ForeignMove), Tell(Rect::OfSize(0, 200, 70, 60), Report::Unchanged)}},
    // Where late answers never happen, a return to an old place is the user's.
    {"ReturnToAnOldPlaceWithoutLateAnswers",
     0,
     {Tell(A, Report::ForeignMove), Ask(B), Tell(B, Report::Echo), Ask(C), Tell(C, Report::Echo),
      Tell(B, Report::ForeignMove)}},
    // Wine: the window manager's answer to B arrives again after C was answered.
    {"LateAnswerToAnEarlierRequest",
     1000,
     {Tell(A, Report::ForeignMove, 0), Ask(B, 10), Tell(B, Report::Echo, 10), Ask(C, 20),
      Tell(C, Report::Echo, 20), Tell(B, Report::LateEcho, 300)}},
    {"LateAnswerTooLateIsAMove",
     1000,
     {Tell(A, Report::ForeignMove, 0), Ask(B, 10), Tell(B, Report::Echo, 10), Ask(C, 20),
      Tell(C, Report::Echo, 20), Tell(B, Report::ForeignMove, 1021)}},
    // Wine: the window manager's notice of the place the window had before our request,
    // sent before it took the request, however long the window stood there.
    {"NoticeOfThePlaceBeforeOurRequest",
     1000,
     {Tell(A, Report::ForeignMove, 0), Ask(B, 10), Tell(B, Report::Echo, 10), Ask(C, 2000),
      Tell(C, Report::Echo, 2000), Tell(B, Report::LateEcho, 2010)}},
};

class MoveEchoesTest : public ::testing::TestWithParam<Case> {};

TEST_P(MoveEchoesTest, ClassifiesEachReport) {
  MoveEchoes echoes(GetParam().lateAnswerMs);
  int index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    if (step.what == Step::Ask)
      echoes.Requested(step.rect, step.at);
    else
      EXPECT_EQ(echoes.Reported(step.rect, step.at), step.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, MoveEchoesTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
