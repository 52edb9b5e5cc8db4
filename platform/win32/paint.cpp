#include "platform/win32/paint.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::win32 {
namespace {

COLORREF ToColorRef(Rgb c) { return RGB(c.r, c.g, c.b); }

void Fill(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// OnPaint's surface: the window's DC, already clipped to the client area.
class DcCanvas final : public Canvas {
 public:
  explicit DcCanvas(HDC dc) : dc_(dc) {}
  void FillRect(const Rect& r) override {
    Fill(dc_, RECT{r.Left, r.Top, r.Right, r.Bottom}, ToColorRef(Brush.Color));
  }

 private:
  HDC dc_;
};

HFONT LabelFont(WindowState& state) {
  if (state.font == 0) {
    const FontResource& font = state.form->Resource().font;
    // A negative height asks for the character height in device pixels.
    state.font = reinterpret_cast<NativeHandle>(
        CreateFontW(-font.HeightPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, Widen(font.Name).c_str()));
  }
  return reinterpret_cast<HFONT>(state.font);
}

// The caption's lines, each of which is laid out as a paragraph of its own: a
// bidirectional control in one (the name) cannot reorder or move another (the
// coordinate). A line ends at CR, LF or CR LF, as DrawText ends one.
std::vector<std::wstring_view> Paragraphs(std::wstring_view text) {
  std::vector<std::wstring_view> paragraphs;
  for (;;) {
    const std::size_t end = text.find_first_of(L"\r\n");
    paragraphs.push_back(text.substr(0, end));
    if (end == std::wstring_view::npos) return paragraphs;
    text.remove_prefix(end + (text.substr(end, 2) == L"\r\n" ? 2 : 1));
  }
}

// A label fills the client area and draws its caption over the background: literally
// (no accelerator prefix), tabs expanded, wrapped between words, and when centred,
// centred both ways: the middle of the text at the middle of the client area, so that
// text taller than that is cut off above and below alike.
void DrawLabel(HDC dc, const RECT& client, const Label& label, WindowState& state) {
  if (label.Caption().empty()) return;
  const std::wstring text = Widen(label.Caption());
  UINT format = DT_NOPREFIX | DT_EXPANDTABS;
  if (label.Resource().wordWrap) format |= DT_WORDBREAK;
  if (label.Resource().centred) format |= DT_CENTER;
  HGDIOBJ oldFont = SelectObject(dc, LabelFont(state));
  SetTextColor(dc, ColorRef(state.form->Resource().font.FontColor));
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  struct Laid {
    std::wstring_view text;
    int height;
  };
  std::vector<Laid> laid;
  int height = 0;
  for (std::wstring_view paragraph : Paragraphs(text)) {
    RECT measured = client;
    const int h = paragraph.empty()
                      ? metrics.tmHeight
                      : DrawTextW(dc, paragraph.data(), static_cast<int>(paragraph.size()),
                                  &measured, format | DT_CALCRECT);
    laid.push_back({paragraph, h});
    height += h;
  }
  int top = client.top;
  if (label.Resource().centred) top += ((client.bottom - client.top) - height) / 2;
  for (const Laid& p : laid) {
    RECT r{client.left, top, client.right, top + p.height};
    if (!p.text.empty()) DrawTextW(dc, p.text.data(), static_cast<int>(p.text.size()), &r, format);
    top += p.height;
  }
  SelectObject(dc, oldFont);
}

}  // namespace

unsigned long ColorRef(Color color) {
  switch (color.kind) {
    case Color::Kind::BtnFace:
      return GetSysColor(COLOR_BTNFACE);
    case Color::Kind::InfoBk:
      return GetSysColor(COLOR_INFOBK);
    case Color::Kind::WindowText:
      return GetSysColor(COLOR_WINDOWTEXT);
    case Color::Kind::Rgb:
      break;
  }
  return ToColorRef(color.rgb);
}

void PaintForm(NativeHandle window, WindowState& state) {
  auto* const hwnd = reinterpret_cast<HWND>(window);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  Fill(dc, client, ColorRef(state.form->GetColor()));
  DcCanvas canvas(dc);
  state.form->NativePaint(canvas);
  for (const Label* label : state.form->Labels()) DrawLabel(dc, client, *label, state);
  EndPaint(hwnd, &ps);
}

}  // namespace platform::win32
