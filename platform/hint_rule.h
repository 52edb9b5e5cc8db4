// When the hint (tooltip) of a form shows and goes, written once for every backend as a
// small state machine over plain facts: the pointer is on the form (and where), has left
// it, a button or a key was pressed, the program is active or not, a menu or a prompt is
// open or not, and the time (milliseconds of a monotonic clock).
//
// The rule: the hint shows below the pointer once the pointer has rested RestMs on the
// form while the program is active; it goes on a button press, a key press, ShownMs
// after it came, or when the pointer leaves; it never shows while a menu or a prompt is
// open. Once gone by a press or by time, it comes back only after the pointer has left
// the form and rested on it again.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

class HintRule {
 public:
  static constexpr std::uint64_t RestMs = 500, ShownMs = 2500;
  // The hint's top edge lies this far below the pointer's hot spot (under the cursor).
  static constexpr int BelowPointer = 20;

  struct Place {
    int x = 0, y = 0;  // screen position of the hint's top-left corner
    friend bool operator==(const Place&, const Place&) = default;
  };

  // ---- facts ----
  void PointerMoved(int screenX, int screenY, std::uint64_t now);  // on the form
  void PointerLeft();
  void Pressed();  // a mouse button or a key
  void ProgramActive(bool active, std::uint64_t now);
  void MenuOrPromptOpen(bool open, std::uint64_t now);
  void TimePassed(std::uint64_t now);

  // ---- what follows from them ----
  // Where the hint shows now; none while it is hidden.
  const std::optional<Place>& Shown() const { return shown_; }
  // When TimePassed must next be called for the rule to act; none when nothing waits.
  std::optional<std::uint64_t> NextChange() const;

 private:
  void Hide() { shown_.reset(); }
  void StartRest(std::uint64_t now);

  bool over_ = false, active_ = false, blocked_ = false;
  bool spent_ = false;  // shown and gone (or cancelled) since the pointer came onto the form
  int x_ = 0, y_ = 0;
  std::optional<std::uint64_t> restingSince_;
  std::optional<Place> shown_;
  std::uint64_t shownAt_ = 0;
};

}  // namespace platform
