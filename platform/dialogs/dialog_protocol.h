// What the line and guideline-dialogs say to each other over the helper's stdin and stdout
// (one socket), std only, so that both ends share one reading of it: one reader, one parser
// of counts and numbers, one write loop.
//
// All text is UTF-8; numbers are decimal ASCII. A string travels as "<byte count>\n<bytes>\n",
// so it may hold any byte, newlines included.
//
// Requests (line -> helper):
//   menu <transientFor> <userTime> <x> <y> <count>\n
//     then <count> entries, each "<depth> " followed by its caption as a string.
//     The entries are the menu flattened depth first: an entry followed by one of a greater
//     depth opens a submenu; a caption "-" is a separator. The menu pops up at root x, y.
//   prompt <transientFor> <userTime> <maxLength>\n
//     then three strings: the caption (window title), the prompt text and the value.
//     maxLength counts UTF-16 units, as a Windows edit control does.
//   transientFor is the line's application window (0 for none), userTime the X timestamp of
//   the user's action that asked for the dialog (0 for none).
// Answers (helper -> line), one per request, in the order of the requests:
//   chosen <index>\n | none\n            for a menu (index into the entries)
//   text\n<string> | cancelled\n        for a prompt
// The helper then waits for the next request; it exits at end of input.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dialogs {

// A count (a string's bytes, a menu's entries or depth, an index) has at most this many
// digits: below 10^9, so that a count and what follows it never overflow a size.
inline constexpr std::size_t MaxCountDigits = 9;

// The one digit check: one or more decimal digits and nothing else.
constexpr bool IsDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A count as the protocol writes it; nothing for anything else, a sign or a space included.
constexpr std::optional<std::size_t> ParseCount(std::string_view text) {
  if (text.size() > MaxCountDigits || !IsDigits(text)) return std::nullopt;
  std::size_t count = 0;
  for (const char c : text) count = count * 10 + static_cast<std::size_t>(c - '0');
  return count;
}

// A window, a timestamp or a coordinate: an optional '-' and digits, at most 10 of them
// (X ids and timestamps are 32 bits).
constexpr std::optional<long long> ParseNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.size() > 10 || !IsDigits(text)) return std::nullopt;
  long long number = 0;
  for (const char c : text) number = number * 10 + (c - '0');
  return negative ? -number : number;
}

// The words of a line, split at each single space.
inline std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
}

inline void AppendString(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += '\n';
  out += text;
  out += '\n';
}

// One entry of a menu request: "<depth> " and its caption as a string.
inline void AppendMenuEntry(std::string& out, std::size_t depth, std::string_view caption) {
  out += std::to_string(depth);
  out += ' ';
  AppendString(out, caption);
}

// Writes all of `data` through `write`, which behaves as POSIX write() (the bytes it took, or
// -1 with errno set): again after a partial write or an interrupted one; false on an error.
template <typename Write>
bool WriteAll(std::string_view data, Write write) {
  while (!data.empty()) {
    const auto n = write(data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads bytes in order from some source: `fill` appends more bytes to the buffer (as many as
// the source has, at least one) and returns false at end of input or on an error.
template <typename Fill>
class Reader {
 public:
  explicit Reader(Fill fill) : fill_(std::move(fill)) {}

  // One line without its '\n'.
  std::optional<std::string> Line() {
    for (;;) {
      const std::size_t end = buffer_.find('\n', start_);
      if (end != std::string::npos) {
        std::string line = buffer_.substr(start_, end - start_);
        start_ = end + 1;
        return line;
      }
      if (!More()) return std::nullopt;
    }
  }

  // A string as AppendString wrote it.
  std::optional<std::string> String() {
    const std::optional<std::string> count = Line();
    if (!count) return std::nullopt;
    const std::optional<std::size_t> size = ParseCount(*count);
    if (!size) return std::nullopt;
    return Bytes(*size);
  }

  // An entry as AppendMenuEntry wrote it: its depth and its caption.
  std::optional<std::pair<std::size_t, std::string>> MenuEntry() {
    const std::optional<std::string> head = Line();  // "<depth> <byte count>"
    if (!head) return std::nullopt;
    const std::vector<std::string_view> words = Words(*head);
    if (words.size() != 2) return std::nullopt;
    const std::optional<std::size_t> depth = ParseCount(words[0]);
    const std::optional<std::size_t> size = ParseCount(words[1]);
    if (!depth || !size) return std::nullopt;
    std::optional<std::string> caption = Bytes(*size);
    if (!caption) return std::nullopt;
    return std::pair{*depth, std::move(*caption)};
  }

  // Takes what the source has now into the buffer, for a later Line() or String(); false at
  // its end. For a source known to be readable: it waits for a byte otherwise.
  bool Take() { return More(); }

 private:
  // `count` bytes and the '\n' after them; count came from ParseCount.
  std::optional<std::string> Bytes(std::size_t count) {
    while (buffer_.size() - start_ < count + 1)
      if (!More()) return std::nullopt;
    if (buffer_[start_ + count] != '\n') return std::nullopt;
    std::string bytes = buffer_.substr(start_, count);
    start_ += count + 1;
    return bytes;
  }

  bool More() {
    buffer_.erase(0, start_);
    start_ = 0;
    return fill_(buffer_);
  }

  Fill fill_;
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace dialogs
