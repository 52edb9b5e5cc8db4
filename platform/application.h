// The application object, the screen, the command line and the input prompt.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"

namespace platform {

class Backend;

class TApplication {
 public:
  // Runs the platform's optional start-up hook; none is installed, so nothing happens.
  void Initialize() {}
  // The text of the program's one taskbar entry, set at once. Where the window system
  // has no hidden application window (X11), the main form carries it.
  void SetTitle(std::string title);
  const std::string& Title() const { return title_; }

  // Sets `reference`, creates the form (its native window exists before OnCreate runs),
  // then runs OnCreate. The first form created is the main form. The forms live until
  // DestroyForms.
  template <class T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    Form& created = *form;
    forms_.push_back(std::move(form));
    Created(created);
  }

  // Shows the main form in its normal state (whatever show command the process got),
  // then dispatches events until the main form has closed.
  void Run();
  // Handles the events that are waiting, then returns.
  void ProcessMessages();
  // Ends Run (the main form has closed).
  void Terminate();

  Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  const std::vector<std::unique_ptr<Form>>& Forms() const { return forms_; }
  Form* FindForm(NativeHandle handle) const;
  // The process ends: every form goes, the title is cleared.
  void DestroyForms();

  // ---- called by backends ----
  // The program became active (one of its windows holds the activation) or inactive.
  void NativeActivated(bool active);

 private:
  void Created(Form& form);

  std::string title_;
  std::vector<std::unique_ptr<Form>> forms_;
  bool terminated_ = false;
  friend void Attach(Backend&, std::vector<std::string>);
};

extern TApplication Application;

// The primary screen's size in pixels, read afresh from the window system at each use.
struct TScreen {
  int Width() const;
  int Height() const;
};
extern TScreen Screen;

// The command-line arguments after the program path.
const std::vector<std::string>& ParamList();

// A modal one-line prompt centred on the screen: caption, prompt text, an edit field
// holding `value` (all selected, at most 255 characters), OK (default, Enter) and
// Cancel (Esc, or closing it). True and the edited text on OK. While it is open no form
// takes input or stays topmost; afterwards they are as before.
inline constexpr std::size_t InputQueryMaxLength = 255;
bool InputQuery(std::string_view caption, std::string_view prompt, std::string& value);

// Binds the process to a backend and its command line; Detach ends that (tests run
// several sessions in one process).
void Attach(Backend& backend, std::vector<std::string> args);
void Detach();
Backend& TheBackend();

}  // namespace platform
