// The line's rules: its state, the start-up arguments, the readout, the bubble's
// placement and every way the line moves. Pure values in, values out; no window system.
//
// Order of application. Every assignment to the line window's Left or Top is one
// separate move, and each move runs the window's move handler (which may pin the
// line) before the next one is made. So the rules never hand back a batch of
// positions computed up front where a later one depends on an earlier one:
//  - a rule that makes one assignment returns one `Move` (or none);
//  - `StartArguments::assignments` is a list only because none of its values
//    depends on the window: apply them front to back;
//  - `WrapLine` is a sequence object: each `Next` call runs one of the four tests
//    on the geometry as it is *now*, so the caller must apply that move before it
//    can ask for the next one.
//
// Arithmetic is done in 64 bits and saturates at the 32-bit range, so positions near
// ±2^31 never overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/values.h"

namespace guideline {

using values::Rgb;
using values::ScreenSize;

inline constexpr std::int32_t LineThickness = 3;

inline constexpr Rgb Yellow{255, 255, 0};
inline constexpr Rgb Aqua{0, 255, 255};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Silver{192, 192, 192};

// What the program knows of its line apart from the window's geometry.
struct LineState {
  std::string LineName;          // display name, UTF-8, may be empty
  std::int32_t Orientation = 0;  // 0 horizontal, 1 vertical (clamped at start-up)
  bool FirstTick = true;         // cleared by the first tick of the start-up timer
};

// The rules read Orientation <= 0 as horizontal; the first tick and the move
// handler test Orientation == 1 for vertical. After the start-up clamp they agree.
inline bool IsVertical(const LineState& s) { return s.Orientation > 0; }

struct Geometry {
  std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};
struct Point {
  std::int32_t Left = 0, Top = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One assignment to the line window's Left or Top.
struct Move {
  enum class Edge { Left, Top };
  Edge edge;
  std::int32_t value;
  friend bool operator==(const Move&, const Move&) = default;
};

// ---- text -------------------------------------------------------------------

// Text to integer with a fallback: strips codes 0..32 at both ends, then accepts an
// optional sign with decimal digits, or (unsigned) hex digits behind $, x, X, 0x or
// 0X, read as a 32-bit pattern.
std::int32_t ToIntDef(std::string_view text, std::int32_t def);

// The only set ever passed to TrimSet.
inline constexpr std::string_view NameTrimChars = " []";

// Strips characters of `set` (single bytes) from the end, then from the start.
std::string TrimSet(std::string_view set, std::string_view text);

// Strips every leading and trailing character with a code 0..32.
std::string_view TrimControls(std::string_view text);

// The most characters one command-line argument holds, counted in UTF-16 units.
inline constexpr std::size_t MaxArgumentLength = 4096;

// Splits a whole Windows command line (UTF-8) into arguments, skipping the program
// path by the same rules. A quoted stretch that would make an argument longer than
// MaxArgumentLength goes on, still quoted, as the next argument. Never splits a
// character. The line ends at its first NUL. Used by the Windows program only; Linux
// takes argv as the shell split it.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// ---- start-up ---------------------------------------------------------------

// One property that start-up sets on the line window.
struct StartAssignment {
  enum class Field { Color, Left, Top, Width, Height };
  Field field;
  std::int32_t value = 0;  // for Left/Top/Width/Height
  Rgb color{};             // for Color
  friend bool operator==(const StartAssignment&, const StartAssignment&) = default;
};

struct StartArguments {
  LineState state;
  std::string title;  // the application title: apply it first
  // Apply in this order: the position from argument 2 (if any) before the size.
  std::vector<StartAssignment> assignments;
};

// `args` are the arguments after the program path; beyond the third are ignored.
StartArguments ApplyStartArguments(const std::vector<std::string>& args, ScreenSize screen);

// The first tick applies argument 2 again (Orientation == 1: Left, otherwise Top).
std::optional<Move> FirstTickMove(const std::vector<std::string>& args, const LineState& state);

// ---- readout and bubble placement -----------------------------------------

// Top for a horizontal line; Left + Width (the first column right of it) for a vertical one.
std::int32_t LineCoordinate(Geometry line, std::int32_t orientation);

// "y=200", or name + "\r y=200"; "x=" for a vertical line.
std::string ReadoutText(std::string_view lineName, std::int32_t orientation,
                        std::int32_t coordinate);

// The bubble's position at the first tick: just below / right of the line, no edge test.
Point PlaceInfoBelow(Geometry line, std::int32_t orientation);

// The bubble's position after every move: below / right of the line while it fits
// strictly inside the screen, otherwise above / left with a gap of the thickness.
Point PlaceInfoBeside(Geometry line, std::int32_t bubbleWidth, std::int32_t bubbleHeight,
                      ScreenSize screen, std::int32_t orientation);

// ---- moving -----------------------------------------------------------------

using values::ShiftState;
using values::ssAlt;
using values::ssCtrl;
using values::ssShift;
using values::VK_DOWN;
using values::VK_LEFT;
using values::VK_RIGHT;
using values::VK_UP;

// Ctrl 1, else Shift 5, else 10 pixels; Alt has no influence. None for other keys.
std::optional<Move> KeyStep(int key, ShiftState shift, Geometry line);

// The four wrap-around tests that follow every key press, in their order. Use as
//   for (WrapLine wrap; !wrap.Done();)
//     if (auto m = wrap.Next(CurrentGeometry(), CurrentScreen())) Apply(*m);
// so that each test reads what the move of the one before it left.
class WrapLine {
 public:
  bool Done() const { return next_ == 4; }
  std::optional<Move> Next(Geometry line, ScreenSize screen);

 private:
  int next_ = 0;
};

// Keeps a focused line on its axis: horizontal Left := 0, vertical (== 1) Top := 0;
// none for any other orientation. Returned even when the line is already in place.
std::optional<Move> PinLine(Geometry line, std::int32_t orientation);

Move MoveToStart(const LineState& state);
Move MoveToCentre(const LineState& state, ScreenSize screen);
Move MoveToEnd(const LineState& state, Geometry line, ScreenSize screen);

// What an input prompt asks, and what it answered.
struct Prompt {
  std::string caption, text, initial;
};
struct PromptAnswer {
  bool ok = false;
  std::string text;
};

Prompt MoveToTypedPrompt(const LineState& state, Geometry line);
// None when cancelled or blank. Ask for the geometry after the prompt has closed.
std::optional<Move> MoveToTyped(const LineState& state, Geometry line, ScreenSize screen,
                                const PromptAnswer& answer);

Prompt RenamePrompt();
// The new LineName, or none when cancelled. An answer is trimmed and put in brackets;
// a blank answer clears the name.
std::optional<std::string> RenameLine(const PromptAnswer& answer);

}  // namespace guideline
