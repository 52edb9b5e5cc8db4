/*
 * Feeds pointer, input, activation and menu events into one shared HintRule and carries its
 * verdict to the backend's tooltip. The event functions update the rule, then run Apply, which
 * compares the wanted place with the one last sent and re-arms a single timer. When that fires,
 * Tick gives the rule the current time and runs Apply again.
 */
#include "platform/hints.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/hint_rule.h"

namespace platform::hints {
namespace {

struct State {
  HintRule rule;
  Form* target = nullptr;  // the form with a hint that the pointer is on
  std::optional<HintRule::Place> shown;
  std::unique_ptr<Timer> timer;  // made at the first wait; gone at Reset, while attached
};

State& S() {
  static State state;
  return state;
}

// The topmost control's hint first: a label covers its form.
const std::string* HintText(const Form& form) {
  const auto& labels = form.Labels();
  for (auto it = labels.rbegin(); it != labels.rend(); ++it)
    if ((*it)->Resource().showHint && !(*it)->Resource().hint.empty())
      return &(*it)->Resource().hint;
  if (form.Resource().showHint && !form.Resource().hint.empty()) return &form.Resource().hint;
  return nullptr;
}

void Apply();

void Tick() {
  S().rule.TimePassed(TheBackend().NowMs());
  Apply();
}

// Shows or hides the tooltip as the rule now says, and waits for its next change.
void Apply() {
  State& s = S();
  const std::optional<HintRule::Place>& want = s.rule.Shown();
  if (want != s.shown) {
    if (want && s.target != nullptr)
      TheBackend().ShowHint(s.target->Handle(), *HintText(*s.target), want->x, want->y);
    else if (s.shown)
      TheBackend().HideHint();
    s.shown = want;
  }
  const std::optional<std::uint64_t> next = s.rule.NextChange();
  if (!next && s.timer == nullptr) return;
  if (s.timer == nullptr) {
    s.timer = std::make_unique<Timer>(false, 1);
    s.timer->OnTimer = Tick;
  }
  // Stopped on every pass, so a wait that no longer holds cannot fire and each firing is armed
  // afresh.
  s.timer->SetEnabled(false);
  if (!next) return;
  const std::uint64_t now = TheBackend().NowMs();
  // The min keeps an overdue time from wrapping the unsigned subtraction: next 1500 at now 1200
  // waits 300, at now 1600 the difference is 0 and becomes 1.
  s.timer->SetInterval(static_cast<int>(
      std::clamp<std::uint64_t>(*next - std::min(*next, now), 1, HintRule::ShownMs)));
  s.timer->SetEnabled(true);
}

}  // namespace

void PointerMoved(Form& form, int screenX, int screenY) {
  if (HintText(form) == nullptr) return;
  State& s = S();
  if (s.target != &form) {
    // The pointer may reach this form before the old one reports it left; the rest must start
    // over.
    s.rule.PointerLeft();
    s.target = &form;
  }
  s.rule.PointerMoved(screenX, screenY, TheBackend().NowMs());
  Apply();
}

void PointerLeft(Form& form) {
  State& s = S();
  // A late leave from an earlier form must not hide the current form's hint.
  if (s.target != &form) return;
  s.rule.PointerLeft();
  s.target = nullptr;
  Apply();
}

void Pressed() {
  S().rule.Pressed();
  Apply();
}

void ProgramActive(bool active) {
  S().rule.ProgramActive(active, TheBackend().NowMs());
  Apply();
}

void MenuOrPromptOpen(bool open) {
  S().rule.MenuOrPromptOpen(open, TheBackend().NowMs());
  Apply();
}

void FormGone(Form& form) {
  // The target is a raw pointer, so it must be dropped before the form dies.
  if (S().target == &form) PointerLeft(form);
}

void Reset() { S() = State{}; }

}  // namespace platform::hints
