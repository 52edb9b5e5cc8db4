// Thousands of random user events on the whole program in the simulated window system:
// arrow and other keys with any modifiers, drags, every menu command, prompts answered
// with awkward text (a full 255-character field, longer ones, control characters,
// non-Latin and right-to-left text) or cancelled, input tried while a prompt is open,
// other applications taking the focus, time passing. After every event the program must
// still run, a focused line must be on its axis, and the line, its readout, its bubble
// and the taskbar text must agree with where the line's rules put it.
//
// Seeded and reproducible: GUIDELINE_SOAK_SEED and GUIDELINE_SOAK_EVENTS choose another
// run (docs/robustness.md has the long form).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "logic/line_logic.h"
#include "platform/application.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_units.h"
#include "ui/guideline_main.h"
#include "ui/info_bubble.h"
#include "ui/line_window.h"

namespace {

using platform::headless::HeadlessBackend;
using platform::headless::Point;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kThickness = 3, kBubbleWidth = 70, kBubbleHeight = 60;
constexpr std::size_t kFieldLength = 255;
constexpr int kStartPosition = 300;

unsigned long FromEnvironment(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

template <class T>
const T& Pick(std::mt19937& rng, const std::vector<T>& items) {
  return items[rng() % items.size()];
}

int Between(std::mt19937& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

// Blanks and control characters, all of which the prompts strip from both ends.
std::string Padding(std::mt19937& rng) {
  static const std::vector<std::string> pads = {"", " ", "  ", "\t", "\r\n", "\x01", " \x1f "};
  return Pick(rng, pads);
}

// A name as a user might type it, awkward on purpose.
std::string RandomName(std::mt19937& rng) {
  static const std::vector<std::string> pieces = {
      "Top", "a",  " ",      "[",      "]",       "[a]",   "&", "&&", "\t",
      "\r",  "\n", "\x01",   "\x1f",   "\x7f",    "Линия", "Ж", "線", "📏",
      "קו",  "خط", "\u202e", "\u200f", "e\u0301", "0",     "-7"};
  switch (rng() % 6) {
    case 0:  // exactly a full field, in Latin or Cyrillic letters
      if (rng() % 2) return std::string(kFieldLength, static_cast<char>('a' + rng() % 26));
      {
        std::string cyrillic;
        for (std::size_t i = 0; i < kFieldLength; ++i) cyrillic += "Ж";
        return cyrillic;
      }
    case 1: {  // longer than the field: the prompt cuts it
      std::string text;
      while (text.size() < 700) text += Pick(rng, pieces);
      return text;
    }
    case 2:  // nothing but blanks and control characters: clears the name
      return Padding(rng) + Padding(rng);
    default: {
      std::string text;
      for (int i = Between(rng, 1, 8); i > 0; --i) text += Pick(rng, pieces);
      return text;
    }
  }
}

// An answer to "Переместить": its text, and the number it stands for (none: blank).
struct TypedCoordinate {
  std::string text;
  std::optional<std::int32_t> value;
};

TypedCoordinate RandomCoordinate(std::mt19937& rng, int extent) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  static const std::vector<TypedCoordinate> special = {{"2147483647", kMax},
                                                       {"-2147483648", kMin},
                                                       {"2147483648", 0},
                                                       {"99999999999", 0},
                                                       {"abc", 0},
                                                       {"12abc", 0},
                                                       {"--5", 0},
                                                       {"+", 0},
                                                       {"$", 0},
                                                       {"0x", 0},
                                                       {"$100000000", 0},
                                                       {"$FFFFFFFF", -1},
                                                       {"1 2", 0},
                                                       {"Линия", 0},
                                                       {"", {}},
                                                       {" \t\r\n", {}}};
  switch (rng() % 4) {
    case 0:
    case 1: {
      const int n = Between(rng, -200, extent + 200);
      return {Padding(rng) + std::to_string(n) + Padding(rng), n};
    }
    case 2: {
      const int n = Between(rng, 0, extent);
      std::ostringstream hex;
      hex << (rng() % 2 ? "$" : "0x") << std::hex << (rng() % 2 ? std::uppercase : std::nouppercase)
          << n;
      return {hex.str(), n};
    }
    default:
      return Pick(rng, special);
  }
}

// Where the line should be, by the rules, as the user sees them.
struct Expected {
  bool vertical = false;
  int position = kStartPosition;  // Top of a horizontal line, Left of a vertical one
  std::string name;
  bool focused = true;

  int Extent() const { return vertical ? kScreenWidth : kScreenHeight; }
  int Coordinate() const { return vertical ? position + kThickness : position; }
  std::string Readout() const {
    const std::string coordinate = (vertical ? "x=" : "y=") + std::to_string(Coordinate());
    return name.empty() ? coordinate : name + "\r " + coordinate;
  }
  // After a key: past the far edge back to 0, wholly before the near edge to the far one.
  void Wrap() {
    if (position > Extent())
      position = 0;
    else if (position + kThickness < 0)
      position = Extent();
  }
};

std::string Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return std::string(text);
}

class RandomSession {
 public:
  RandomSession(HeadlessBackend& backend, bool vertical, unsigned seed)
      : backend_(backend), rng_(seed) {
    expected_.vertical = vertical;
    expected_.name = "Soak";
  }

  void Run(unsigned long events) {
    backend_.AdvanceTime(100);  // the first tick shows the bubble
    Check("the first tick");
    for (unsigned long i = 0; i < events && !::testing::Test::HasFailure(); ++i) {
      const int before = expected_.position;
      std::string what = RandomEvent();
      Check("event " + std::to_string(i + 1) + ": " + what, expected_.position != before);
    }
    Close();
  }

 private:
  std::string RandomEvent() {
    switch (rng_() % 10) {
      case 0:
      case 1:
      case 2:
        return Key();
      case 3:
      case 4:
        return DragLine();
      case 5:
      case 6:
      case 7:
        return MenuCommand();
      case 8:
        backend_.ActivateOtherApplication();
        expected_.focused = false;
        return "another application takes the focus";
      default: {
        const int ms = Between(rng_, 1, 5000);
        backend_.AdvanceTime(ms);
        return "time passes (" + std::to_string(ms) + " ms)";
      }
    }
  }

  std::string Key() {
    static const std::vector<int> keys = {platform::VK_LEFT,
                                          platform::VK_RIGHT,
                                          platform::VK_UP,
                                          platform::VK_DOWN,
                                          'A',
                                          13,
                                          27,
                                          36,
                                          46,
                                          0};
    const int key = Pick(rng_, keys);
    const platform::ShiftState shift = rng_() % 8;
    const bool taken = backend_.PressKey(key, shift);
    EXPECT_EQ(taken, expected_.focused) << "a key reaches the line exactly while it has the focus";
    if (taken) {
      const int step = (shift & platform::ssCtrl) ? 1 : (shift & platform::ssShift) ? 5 : 10;
      const int back = expected_.vertical ? platform::VK_LEFT : platform::VK_UP;
      const int forth = expected_.vertical ? platform::VK_RIGHT : platform::VK_DOWN;
      if (key == back) expected_.position -= step;
      if (key == forth) expected_.position += step;
      expected_.Wrap();
    }
    return "key " + std::to_string(key) + " with modifiers " + std::to_string(shift);
  }

  Point RandomPointOnLine() {
    const int across = expected_.position + Between(rng_, 0, kThickness - 1);
    // Beyond the bubble's reach along the line.
    if (expected_.vertical) return {across, Between(rng_, kBubbleHeight + 40, kScreenHeight - 1)};
    return {Between(rng_, kBubbleWidth + 30, kScreenWidth - 1), across};
  }

  std::string DragLine() {
    const Point from = RandomPointOnLine();
    if (from.x < 0 || from.x >= kScreenWidth || from.y < 0 || from.y >= kScreenHeight)
      return Key();  // the line rests off screen: nothing there to grab
    std::vector<Point> path(Between(rng_, 1, 6));
    for (Point& p : path) p = {Between(rng_, -400, 400), Between(rng_, -400, 400)};
    // It may pass anywhere but ends where a key, the bubble or a wrap can reach it again
    // (from just before the screen to just past its far edge).
    const int end = Between(rng_, -kThickness, expected_.Extent()) - expected_.position;
    (expected_.vertical ? path.back().x : path.back().y) = end;
    EXPECT_TRUE(backend_.Drag(from, path)) << "the line is under the pointer";
    expected_.focused = true;
    expected_.position += expected_.vertical ? path.back().x : path.back().y;
    std::ostringstream what;
    what << "drag from (" << from.x << ", " << from.y << ") to offset (" << path.back().x << ", "
         << path.back().y << ") in " << path.size() << " steps";
    return what.str();
  }

  // The middle of the bubble, if it is on screen.
  std::optional<Point> BubbleCentre() const {
    const auto& bubble = backend_.Get(ui::Dlg_Info->Handle());
    const Point centre{bubble.bounds.Left + kBubbleWidth / 2,
                       bubble.bounds.Top + kBubbleHeight / 2};
    if (!bubble.visible || centre.x < 0 || centre.x >= kScreenWidth || centre.y < 0 ||
        centre.y >= kScreenHeight)
      return std::nullopt;
    return centre;
  }

  // While a prompt is open, neither window takes input.
  std::function<void()> MaybeTryInputWhileOpen() {
    if (rng_() % 3) return {};
    return [this] {
      EXPECT_FALSE(backend_.PressKey(platform::VK_DOWN)) << "a key while a prompt is open";
      const Point on = RandomPointOnLine();
      if (on.x >= 0 && on.x < kScreenWidth && on.y >= 0 && on.y < kScreenHeight) {
        EXPECT_FALSE(backend_.Drag(on, {{5, 5}})) << "a drag while a prompt is open";
      }
    };
  }

  std::string MenuCommand() {
    const std::optional<Point> centre = BubbleCentre();
    if (!centre) return Key();  // the bubble rests off screen
    std::string what;
    const int extent = expected_.Extent();
    switch (rng_() % 7) {
      case 0:
        backend_.ChooseMenu({"Переместить в", "начало"});
        expected_.position = 0;
        what = "to the start";
        break;
      case 1:
        backend_.ChooseMenu({"Переместить в", "центр"});
        expected_.position = extent / 2;
        what = "to the centre";
        break;
      case 2:
        backend_.ChooseMenu({"Переместить в", "конец"});
        expected_.position = extent - kThickness;
        what = "to the end";
        break;
      case 3: {
        backend_.ChooseMenu({"Переместить в", "Куда скажут"});
        if (rng_() % 5 == 0) {
          backend_.CancelPrompt(MaybeTryInputWhileOpen());
          what = "typed coordinate, cancelled";
          break;
        }
        const TypedCoordinate typed = RandomCoordinate(rng_, extent);
        backend_.AnswerPrompt(typed.text, MaybeTryInputWhileOpen());
        if (typed.value) {
          std::int64_t a = *typed.value < 0 ? 0 : *typed.value;
          if (a > extent) a = expected_.vertical ? extent - kThickness : extent;
          expected_.position = static_cast<int>(expected_.vertical ? a - kThickness : a);
        }
        what = "typed coordinate \"" + typed.text + "\"";
        break;
      }
      case 4: {
        backend_.ChooseMenu({"Новое имя"});
        if (rng_() % 5 == 0) {
          backend_.CancelPrompt(MaybeTryInputWhileOpen());
          what = "rename, cancelled";
          break;
        }
        const std::string answer = RandomName(rng_);
        backend_.AnswerPrompt(answer, MaybeTryInputWhileOpen());
        const std::string kept = Trimmed(platform::CutToUtf16Units(answer, kFieldLength));
        expected_.name = kept.empty() ? "" : "[" + kept + "]";
        what = "rename to \"" + answer + "\"";
        break;
      }
      case 5:
        backend_.DismissMenu();
        what = "menu dismissed";
        break;
      default:
        // A left click on the bubble opens nothing but gives the focus back to the line.
        EXPECT_TRUE(backend_.Click(platform::MouseButton::mbLeft, *centre));
        expected_.focused = true;
        return "left click on the bubble";
    }
    EXPECT_TRUE(backend_.Click(platform::MouseButton::mbRight, *centre))
        << "the bubble is under the pointer";
    expected_.focused = true;
    return "menu: " + what;
  }

  void Check(const std::string& after, bool moved = false) {
    SCOPED_TRACE("after " + after);
    ASSERT_FALSE(backend_.QuitRequested()) << "the program ended by itself";
    ASSERT_NE(ui::Form1, nullptr);
    ASSERT_NE(ui::Dlg_Info, nullptr);
    const auto& line = backend_.Get(ui::Form1->Handle());
    const platform::Rect b = line.bounds;
    const int along = expected_.vertical ? b.Left : b.Top;
    const int across = expected_.vertical ? b.Top : b.Left;
    EXPECT_EQ(along, expected_.position) << "where the rules put the line";
    if (backend_.ActiveWindow() == ui::Form1->Handle()) {
      EXPECT_EQ(across, 0) << "a focused line stays on its axis";
    }
    EXPECT_EQ(backend_.ActiveWindow() == ui::Form1->Handle(), expected_.focused)
        << "every command gives the focus back to the line";
    EXPECT_EQ(line.Width(), expected_.vertical ? kThickness : kScreenWidth);
    EXPECT_EQ(line.Height(), expected_.vertical ? kScreenHeight : kThickness);
    EXPECT_EQ(ui::Form1->Left(), b.Left) << "the form's record and the window agree";
    EXPECT_EQ(ui::Form1->Top(), b.Top) << "the form's record and the window agree";

    EXPECT_EQ(ui::Dlg_Info->Label1.Caption(), expected_.Readout());
    EXPECT_EQ(backend_.ApplicationTitle(), expected_.name);

    const platform::Rect bubble = backend_.Get(ui::Dlg_Info->Handle()).bounds;
    const int end = expected_.position + kThickness;
    const int size = expected_.vertical ? kBubbleWidth : kBubbleHeight;
    const int beside =
        end + size < expected_.Extent() ? end : expected_.position - kThickness - size;
    const int bubbleAlong = expected_.vertical ? bubble.Left : bubble.Top;
    EXPECT_EQ(expected_.vertical ? bubble.Top : bubble.Left, 0);
    if (moved) {
      EXPECT_EQ(bubbleAlong, beside) << "after a move the bubble goes beside the line";
    } else {
      EXPECT_TRUE(bubbleAlong == beside || bubbleAlong == end) << "bubble at " << bubbleAlong;
    }
    EXPECT_EQ(backend_.RunningTimers(), 0u) << "nothing keeps a timer running after the first tick";
  }

  void Close() {
    if (backend_.QuitRequested()) return;
    if (const std::optional<Point> centre = BubbleCentre()) {
      backend_.ChooseMenu({"Закрыть"});
      EXPECT_TRUE(backend_.Click(platform::MouseButton::mbRight, *centre));
    } else {
      EXPECT_TRUE(backend_.RequestClose(ui::Form1->Handle()));
    }
  }

  HeadlessBackend& backend_;
  std::mt19937 rng_;
  Expected expected_;
};

class RandomSessionTest : public ::testing::TestWithParam<bool> {};

TEST_P(RandomSessionTest, KeepsTheLineOnItsAxisWithATrueReadout) {
  const bool vertical = GetParam();
  const auto seed = static_cast<unsigned>(FromEnvironment("GUIDELINE_SOAK_SEED", 20240611));
  const unsigned long events = FromEnvironment("GUIDELINE_SOAK_EVENTS", 10000);
  SCOPED_TRACE("GUIDELINE_SOAK_SEED=" + std::to_string(seed));

  HeadlessBackend backend;
  backend.SetScreenSize(kScreenWidth, kScreenHeight);
  RandomSession session(backend, vertical, seed);
  backend.SetSession([&] { session.Run(events); });
  platform::Attach(backend, {vertical ? "1" : "0", std::to_string(kStartPosition), "Soak"});
  const int status = ui::GuidelineMain();
  platform::Detach();

  EXPECT_EQ(status, 0);
  EXPECT_EQ(backend.WindowCount(), 0u) << "both windows go when the program ends";
  for (const std::string& problem : backend.Problems()) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(BothOrientations, RandomSessionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Vertical" : "Horizontal"; });

}  // namespace
