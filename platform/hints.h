// The program's one hint window: the facts that backends and the platform layer report
// go to the HintRule, and what it decides goes to the backend's tooltip window
// (Backend::ShowHint, HideHint), with a timer for the waits. A form has a hint when its
// label or the form itself has ShowHint and a hint text.
#pragma once

namespace platform {

class Form;

namespace hints {

void PointerMoved(Form& form, int screenX, int screenY);
void PointerLeft(Form& form);
void Pressed();  // a mouse button or a key, on any window of the program
void ProgramActive(bool active);
void MenuOrPromptOpen(bool open);
void FormGone(Form& form);
// The backend is going: every hint state and the timer go with it.
void Reset();

}  // namespace hints
}  // namespace platform
