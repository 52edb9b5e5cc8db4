// Tells apart what a window system reports about a window's place: the echo of our own
// request, a window manager's correction of it, a late second answer to an earlier
// request, or a move the window system made on its own (the window manager's move, a
// user's drag in its move loop), which is the only one the form must follow.
//
// The backends tell it two plain facts: "we asked for this rectangle" and "the window
// system reports the window at this rectangle". X answers a request asynchronously, and a
// window manager may answer with a place of its own (openbox pulls a window that lies
// wholly off screen back into view); Win32 answers at once, but under Wine the window
// manager's answer to an earlier move can arrive again after a later one.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace platform {

class MoveEchoes {
 public:
  enum class Report {
    Unchanged,    // where the window system last had it (a restack, a repeated notice)
    Echo,         // the answer to one of our requests
    Correction,   // the window manager put it elsewhere than we asked: keep our record
    LateEcho,     // a place we asked for, or the window had, before a request of a moment
                  //   ago, reported again after it
    ForeignMove,  // the window system moved it on its own: the form follows
  };

  // `lateAnswerMs`: how long after a request the window system may still report it
  // again, late; 0 where that never happens.
  explicit MoveEchoes(std::uint64_t lateAnswerMs = 0) : lateAnswerMs_(lateAnswerMs) {}

  // We asked the window system to put the window at `rect`, at `nowMs`.
  void Requested(const Rect& rect, std::uint64_t nowMs = 0);
  // The window system reports the window at `rect`, at `nowMs`.
  Report Reported(const Rect& rect, std::uint64_t nowMs = 0);

 private:
  struct Request {
    Rect rect;
    std::uint64_t at;
  };
  std::uint64_t lateAnswerMs_;
  std::deque<Rect> pending_;     // requests not answered yet, oldest first
  std::vector<Request> recent_;  // places asked for, or left, younger than lateAnswerMs_
  std::optional<Rect> known_;    // where the window system last said the window is
};

}  // namespace platform
