/*
 * Builds a dialog template in memory, runs it modally and returns the edited text as UTF-8.
 * RunInputDialog keeps a Query on its stack and passes its address to QueryProc, which fills the
 * controls from it and, on OK, writes the field's text back into it. OK and Cancel both finish
 * through End, which runs the caller's callback before dismissing the dialog.
 */
#include "platform/win32/input_dialog.h"

#include <functional>
#include <vector>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::win32 {
namespace {

constexpr WORD PromptId = 100, EditId = 101;
constexpr WORD ButtonClass = 0x0080, EditClass = 0x0081, StaticClass = 0x0082;

// A dialog template written word by word, as DialogBoxIndirect reads it.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short cx, short cy, std::wstring_view font, WORD pointSize) {
    Dword(style);
    Dword(0);  // extended style
    // An index rather than a pointer, because words_ may reallocate as controls are added.
    countAt_ = words_.size();
    Word(0);  // number of controls, counted by Control
    Word(0), Word(0), Word(cx), Word(cy);
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Word(0);  // no title here: it is set at WM_INITDIALOG
    Word(pointSize);
    Text(font);
  }

  void Control(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
               std::wstring_view text) {
    // The header with "MS Shell Dlg" takes 26 words, so the first control needs no padding; with
    // empty text it takes 13, ending at 39, and one zero word moves the next to 40.
    if (words_.size() % 2 != 0) Word(0);  // each control starts on a DWORD boundary
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(x), Word(y), Word(cx), Word(cy);
    Word(id);
    Word(0xFFFF), Word(atom);  // a predefined class by its atom
    Text(text);
    Word(0);  // no creation data
    ++words_[countAt_];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  void Text(std::wstring_view text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }

  std::vector<WORD> words_;  // the allocation is aligned for a DWORD
  std::size_t countAt_ = 0;
};

struct Query {
  std::wstring caption, prompt, value;
  std::size_t maxLength;
  // Held by reference: the callable must outlive the modal run.
  const std::function<void()>& beforeClosing;
};

// The template's size is in dialog units, so the pixel size has to be measured on the finished
// window.
void CentreOnScreen(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reads the Query from DWLP_USER, so WM_INITDIALOG must have stored it first.
void End(HWND dialog, INT_PTR result) {
  reinterpret_cast<Query*>(GetWindowLongPtrW(dialog, DWLP_USER))->beforeClosing();
  EndDialog(dialog, result);
}

INT_PTR CALLBACK QueryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* query = reinterpret_cast<Query*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, query->caption.c_str());
      SetDlgItemTextW(dialog, PromptId, query->prompt.c_str());
      HWND edit = GetDlgItem(dialog, EditId);
      // This limits what the user enters, not text set by code, so RunInputDialog trims the
      // initial value itself.
      SendMessageW(edit, EM_LIMITTEXT, query->maxLength, 0);
      SetWindowTextW(edit, query->value.c_str());
      CentreOnScreen(dialog);
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          auto* query = reinterpret_cast<Query*>(GetWindowLongPtrW(dialog, DWLP_USER));
          HWND edit = GetDlgItem(dialog, EditId);
          // One extra unit leaves room for the terminator, which the resize then drops: "abc" gets
          // a buffer of 4 and ends with size 3.
          query->value.assign(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
          query->value.resize(static_cast<std::size_t>(
              GetWindowTextW(edit, query->value.data(), static_cast<int>(query->value.size()))));
          End(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:  // the Cancel button, Esc and the close box
          End(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::optional<std::string> RunInputDialog(std::string_view caption, std::string_view prompt,
                                          std::string_view value, std::size_t maxLength,
                                          NativeHandle owner,
                                          const std::function<void()>& beforeClosing) {
  // Sizes in dialog units of the dialog font.
  DialogTemplate dlg(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 180, 64,
                     L"MS Shell Dlg", 8);
  dlg.Control(SS_LEFT | SS_NOPREFIX, 8, 8, 164, 10, PromptId, StaticClass, L"");
  dlg.Control(ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 8, 20, 164, 12, EditId, EditClass,
              L"");
  // The dialog manager reports Enter and Esc under IDOK and IDCANCEL, so keys and buttons reach
  // the same cases in QueryProc.
  dlg.Control(BS_DEFPUSHBUTTON | WS_TABSTOP, 66, 42, 50, 14, IDOK, ButtonClass, L"OK");
  dlg.Control(BS_PUSHBUTTON | WS_TABSTOP, 122, 42, 50, 14, IDCANCEL, ButtonClass, L"Cancel");

  Query query{Widen(caption), Widen(prompt), Widen(value), maxLength, beforeClosing};
  // The field never holds more than it accepts, and never half a character.
  if (query.value.size() > maxLength) {
    // With a limit of 3, "ab" plus a surrogate pair is cut from 4 units to 3, then to 2 as the
    // lone high half is dropped.
    query.value.resize(maxLength);
    if (!query.value.empty() && IS_HIGH_SURROGATE(query.value.back())) query.value.pop_back();
  }
  const INT_PTR result =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dlg.Get(), reinterpret_cast<HWND>(owner),
                              QueryProc, reinterpret_cast<LPARAM>(&query));
  // A dialog that could not be created also ends here, looking like a cancel; an empty field
  // confirmed with OK gives an empty string instead.
  if (result != IDOK) return std::nullopt;
  return Narrow(query.value);
}

}  // namespace platform::win32
