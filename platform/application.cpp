/*
 * Binds the process to one backend and owns the program's forms, passing title, screen size and
 * event loop requests on to that backend. Attach has to come first, because TheBackend aborts the
 * process when nothing is attached. Terminate sets a flag that lasts until the next Attach.
 */
#include "platform/application.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/hints.h"

namespace platform {

TApplication Application;
TScreen Screen;

namespace {
Backend* attached = nullptr;
std::vector<std::string> arguments;
}  // namespace

void Attach(Backend& backend, std::vector<std::string> args) {
  attached = &backend;
  arguments = std::move(args);
  Application.terminated_ = false;
}

void Detach() {
  // Forms go while the backend is still attached, so teardown that calls TheBackend does not
  // abort.
  Application.DestroyForms();
  hints::Reset();
  attached = nullptr;
  arguments.clear();
}

Backend& TheBackend() {
  if (attached == nullptr) {
    std::fputs("guideline: no window system attached\n", stderr);
    std::abort();
  }
  return *attached;
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  TheBackend().SetApplicationTitle(title_);
}

void TApplication::Created(Form& form) {
  // CreateForm has already appended the form, so a count of 1 means this is the first one, the
  // main form.
  form.CreateHandle(forms_.size() == 1);
  if (form.OnCreate) form.OnCreate();
}

void TApplication::Run() {
  Form* main = MainForm();
  if (main == nullptr) return;
  main->Show();
  // Terminate may already have been called by now, for instance from an OnCreate handler; the loop
  // is then not entered.
  if (!terminated_) TheBackend().Run();
}

void TApplication::ProcessMessages() { TheBackend().ProcessMessages(); }

void TApplication::Terminate() {
  terminated_ = true;
  TheBackend().Quit();
}

Form* TApplication::FindForm(NativeHandle handle) const {
  for (const auto& form : forms_)
    if (form->Handle() == handle) return form.get();
  return nullptr;
}

void TApplication::DestroyForms() {
  // The bubble goes before the line that its handlers reach.
  while (!forms_.empty()) forms_.pop_back();
  title_.clear();
}

int TScreen::Width() const { return TheBackend().PrimaryScreenSize().Width; }
int TScreen::Height() const { return TheBackend().PrimaryScreenSize().Height; }

const std::vector<std::string>& ParamList() { return arguments; }

void TApplication::NativeActivated(bool active) { hints::ProgramActive(active); }

bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value) {
  // The hint state and the block on every form bracket the modal wait, and both are lifted before
  // the answer is examined, so cancelling restores them too.
  hints::MenuOrPromptOpen(true);
  for (const auto& form : Application.Forms()) form->SetModalBlocked(true);
  std::optional<std::string> answer =
      TheBackend().InputQuery(caption, prompt, value, InputQueryMaxLength);
  for (const auto& form : Application.Forms()) form->SetModalBlocked(false);
  hints::MenuOrPromptOpen(false);
  // On cancel the caller's value stays untouched.
  if (!answer) return false;
  value = std::move(*answer);
  return true;
}

}  // namespace platform
