// What the line and guideline-dialogs say to each other over the helper's stdin and stdout
// (one socket), std only, so that both ends share one reading of it.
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
// Answers (helper -> line), one per request:
//   chosen <index>\n | none\n            for a menu (index into the entries)
//   text\n<string> | cancelled\n        for a prompt
// The helper then waits for the next request; it exits at end of input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dialogs {

inline void AppendString(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += '\n';
  out += text;
  out += '\n';
}

// Reads bytes in order from some source: `fill` appends more bytes to the buffer and returns
// false at end of input or on an error.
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

  // A string as AppendString wrote it, after its byte count has been read.
  std::optional<std::string> Bytes(std::size_t count) {
    while (buffer_.size() - start_ < count + 1)
      if (!More()) return std::nullopt;
    if (buffer_[start_ + count] != '\n') return std::nullopt;
    std::string bytes = buffer_.substr(start_, count);
    start_ += count + 1;
    return bytes;
  }

  std::optional<std::string> String() {
    const std::optional<std::string> count = Line();
    if (!count || count->empty() || count->size() > 9 ||
        count->find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return Bytes(std::stoul(*count));
  }

 private:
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
