// The protocol between the line and guideline-dialogs, both ends' one reading of it: what was
// written is read back the same whether the socket hands it over whole or a byte at a time;
// input cut short or malformed is refused, never read as something else; no count can make a
// size overflow; a write goes on after partial and interrupted writes.
#include "platform/dialogs/dialog_protocol.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace dialogs {
namespace {

enum class Read { Line, String, MenuEntry };

// One read and what it gives: a line or a string as it is, an entry as "<depth>|<caption>".
struct Step {
  Read read;
  std::optional<std::string> gives;
};

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Step> steps;
};

const std::vector<Case> Wellformed = {
    {"two answers", "chosen 2\nnone\n", {{Read::Line, "chosen 2"}, {Read::Line, "none"}}},
    {"a string holding newlines", "5\na\nb\nc\n", {{Read::String, "a\nb\nc"}}},
    {"an empty string", "0\n\n", {{Read::String, ""}}},
    {"a string ending in a count-like line", "4\n3\nab\n", {{Read::String, "3\nab"}}},
    {"UTF-8", "6\n\xd0\x98\xd0\xbc\xd1\x8f\n", {{Read::String, "\xd0\x98\xd0\xbc\xd1\x8f"}}},
    {"a prompt request",
     "prompt 7 8 255\n3\ncap\n0\n\n4\nname\n",
     {{Read::Line, "prompt 7 8 255"},
      {Read::String, "cap"},
      {Read::String, ""},
      {Read::String, "name"}}},
    {"a menu request",
     "menu 1 2 3 4 3\n0 3\nNew\n1 3\n\n\n\n\n2 1\n-\n",
     {{Read::Line, "menu 1 2 3 4 3"},
      {Read::MenuEntry, "0|New"},
      {Read::MenuEntry, "1|\n\n\n"},
      {Read::MenuEntry, "2|-"}}},
    {"a prompt's answer", "text\n2\nok\n", {{Read::Line, "text"}, {Read::String, "ok"}}},
};

const std::vector<Case> Malformed = {
    {"a string without its closing newline", "3\nabcd\n", {{Read::String, std::nullopt}}},
    {"a string shorter than its count", "9\nabc\n", {{Read::String, std::nullopt}}},
    {"an empty count", "\n\n", {{Read::String, std::nullopt}}},
    {"a signed count", "+3\nabc\n", {{Read::String, std::nullopt}}},
    {"a negative count", "-1\n\n", {{Read::String, std::nullopt}}},
    {"a count after a space", " 3\nabc\n", {{Read::String, std::nullopt}}},
    {"a count of ten digits", "1000000000\nabc\n", {{Read::String, std::nullopt}}},
    {"a count that wraps a size", "18446744073709551615\nabc\n", {{Read::String, std::nullopt}}},
    {"an entry whose count wraps a size",
     "0 18446744073709551615\nabc\n",
     {{Read::MenuEntry, std::nullopt}}},
    {"an entry whose count wraps a 32-bit size",
     "0 4294967295\nabc\n",
     {{Read::MenuEntry, std::nullopt}}},
    {"an entry without a depth", "3\nabc\n", {{Read::MenuEntry, std::nullopt}}},
    {"an entry with a negative depth", "-1 3\nabc\n", {{Read::MenuEntry, std::nullopt}}},
    {"an entry of three words", "0 1 3\nabc\n", {{Read::MenuEntry, std::nullopt}}},
    {"an entry without its closing newline", "0 3\nabc", {{Read::MenuEntry, std::nullopt}}},
    {"a line without its newline", "none", {{Read::Line, std::nullopt}}},
};

// A source that hands over `bytes` in pieces of `piece` bytes, then ends.
auto Source(const std::string& bytes, std::size_t piece) {
  return [bytes, piece, at = std::size_t{0}](std::string& buffer) mutable {
    if (at == bytes.size()) return false;
    const std::size_t n = std::min(piece, bytes.size() - at);
    buffer.append(bytes, at, n);
    at += n;
    return true;
  };
}

// The reads of `steps` on `bytes`, up to and with the first that gives nothing.
std::vector<std::optional<std::string>> ReadAll(const std::string& bytes, std::size_t piece,
                                                const std::vector<Step>& steps) {
  Reader in(Source(bytes, piece));
  std::vector<std::optional<std::string>> got;
  for (const Step& step : steps) {
    std::optional<std::string> value;
    if (step.read == Read::Line) value = in.Line();
    if (step.read == Read::String) value = in.String();
    if (step.read == Read::MenuEntry)
      if (const auto entry = in.MenuEntry())
        value = std::to_string(entry->first) + "|" + entry->second;
    got.push_back(value);
    if (!value) break;
  }
  return got;
}

std::vector<std::optional<std::string>> Expected(const std::vector<Step>& steps) {
  std::vector<std::optional<std::string>> gives;
  gives.reserve(steps.size());
  for (const Step& step : steps) gives.push_back(step.gives);
  return gives;
}

TEST(DialogProtocolReader, ReadsWhatWasWrittenWholeOrByteByByte) {
  for (const Case& c : Wellformed) {
    for (const std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(ReadAll(c.bytes, piece, c.steps), Expected(c.steps));
    }
  }
}

TEST(DialogProtocolReader, InputCutShortGivesNothingWhereItEnds) {
  // Each read that the cut-short input still holds whole gives its value; the first that it
  // does not gives nothing, never a part of its value.
  for (const Case& c : Wellformed) {
    for (std::size_t length = 0; length < c.bytes.size(); ++length) {
      const std::string cut = c.bytes.substr(0, length);
      for (const std::size_t piece : {std::max<std::size_t>(length, 1), std::size_t{1}}) {
        SCOPED_TRACE(std::string(c.name) + ", cut at " + std::to_string(length) + ", pieces of " +
                     std::to_string(piece));
        const auto got = ReadAll(cut, piece, c.steps);
        ASSERT_FALSE(got.empty());
        EXPECT_FALSE(got.back().has_value()) << "read past the end of " << cut;
        const auto expected = Expected(c.steps);
        for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
      }
    }
  }
}

TEST(DialogProtocolReader, RefusesMalformedInput) {
  for (const Case& c : Malformed) {
    for (const std::size_t piece : {c.bytes.size(), std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(ReadAll(c.bytes, piece, c.steps), Expected(c.steps));
    }
  }
}

TEST(DialogProtocolReader, BytesTakenWhileADialogIsOpenAreReadNext) {
  // The helper takes what arrives during a dialog (a request sent before the answer), so
  // that only the end of input counts as the line hanging up.
  std::string pending = "menu 1 2 3 4 0\n";
  bool ended = false;
  Reader in([&](std::string& buffer) {
    if (pending.empty()) return !(ended = true);
    buffer += pending;
    pending.clear();
    return true;
  });
  EXPECT_TRUE(in.Take());
  EXPECT_FALSE(ended);
  EXPECT_EQ(in.Line(), "menu 1 2 3 4 0");
  EXPECT_FALSE(in.Take());
  EXPECT_TRUE(ended);
}

TEST(DialogProtocolWriting, RequestsAndAnswersReadBackAsWritten) {
  std::string out;
  AppendMenuEntry(out, 2, "a\nb");
  AppendString(out, "");
  AppendString(out, std::string(1000, 'x'));
  Reader in(Source(out, 7));
  EXPECT_EQ(in.MenuEntry(), (std::pair<std::size_t, std::string>{2, "a\nb"}));
  EXPECT_EQ(in.String(), "");
  EXPECT_EQ(in.String(), std::string(1000, 'x'));
  EXPECT_EQ(in.Line(), std::nullopt);
}

TEST(DialogProtocolNumbers, CountsAndNumbersParseOnlyAsTheProtocolWritesThem) {
  struct NumberCase {
    const char* text;
    std::optional<std::size_t> count;
    std::optional<long long> number;
  };
  const std::vector<NumberCase> cases = {
      {"0", 0, 0},
      {"42", 42, 42},
      {"007", 7, 7},
      {"999999999", 999999999, 999999999},
      {"1000000000", std::nullopt, 1000000000},
      {"4294967295", std::nullopt, 4294967295LL},
      {"-5", std::nullopt, -5},
      {"-", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"0x1f", std::nullopt, std::nullopt},
      {"12345678901", std::nullopt, std::nullopt},
      {"18446744073709551617", std::nullopt, std::nullopt},
      {"١٢", std::nullopt, std::nullopt},  // Arabic-Indic digits are not ours
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCount(c.text), c.count);
    EXPECT_EQ(ParseNumber(c.text), c.number);
  }
}

TEST(DialogProtocolNumbers, WordsAreSplitAtEachSpace) {
  using W = std::vector<std::string_view>;
  EXPECT_EQ(Words("menu 1 2"), (W{"menu", "1", "2"}));
  EXPECT_EQ(Words("none"), (W{"none"}));
  EXPECT_EQ(Words("a  b"), (W{"a", "", "b"}));  // so that "1  2" is no number
  EXPECT_EQ(Words(""), (W{""}));
}

TEST(DialogProtocolWriting, WriteAllGoesOnAfterPartialAndInterruptedWrites) {
  struct WriteCase {
    const char* name;
    std::vector<long> results;  // what each write() answers: bytes taken (capped), or -errno
    bool succeeds;
    std::string written;
  };
  const std::string data = "chosen 12\n";
  const std::vector<WriteCase> cases = {
      {"whole at once", {100}, true, data},
      {"a byte at a time", std::vector<long>(10, 1), true, data},
      {"interrupted, then whole", {-EINTR, -EINTR, 100}, true, data},
      {"partial, interrupted, the rest", {4, -EINTR, 100}, true, data},
      {"partial, then the peer gone", {4, -EPIPE}, false, "chos"},
      {"nothing taken", {0}, false, ""},
      {"again-later is an error, not a retry", {-EAGAIN}, false, ""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string written;
    std::size_t call = 0;
    const bool ok = WriteAll(data, [&](const char* bytes, std::size_t size) -> long {
      if (call >= c.results.size()) {
        ADD_FAILURE() << "written again after " << call << " writes";
        return -1;
      }
      const long result = c.results[call++];
      if (result < 0) {
        errno = static_cast<int>(-result);
        return -1;
      }
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(result), size);
      written.append(bytes, n);
      return static_cast<long>(n);
    });
    EXPECT_EQ(ok, c.succeeds);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(call, c.results.size()) << "every write answered was asked for";
  }
}

}  // namespace
}  // namespace dialogs
