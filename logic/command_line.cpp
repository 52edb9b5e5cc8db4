// The classic Windows splitting of a whole command line, as the program's runtime
// has always done it. Works on bytes of UTF-8: every byte of a multi-byte character
// is above 32 and no double quote, so the blank and quote tests see only ASCII.
#include <utility>

#include "logic/line_logic.h"
#include "values/utf8.h"

namespace guideline {
namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

class Splitter {
 public:
  // The command line ends at its first NUL, as the system's own string does.
  explicit Splitter(std::string_view line) : s_(line.substr(0, line.find('\0'))) {}

  // The next argument; an empty one ends the list.
  std::string Next() {
    if (!quoted_) SkipToArgument();
    std::string arg;
    std::size_t units = 0;
    while (pos_ < s_.size()) {
      if (s_[pos_] == '"') {
        quoted_ = !quoted_;
        ++pos_;
        continue;
      }
      if (!quoted_ && IsSeparator(s_[pos_])) break;
      const values::Utf8Char ch = values::NextUtf8Char(s_, pos_);
      // A full argument ends before this character; inside quotes, the stretch goes
      // on, still quoted, as the next argument.
      if (units + ch.units > MaxArgumentLength) return arg;
      arg.append(s_, pos_, ch.bytes);
      units += ch.units;
      pos_ += ch.bytes;
    }
    return arg;
  }

 private:
  // Blanks and control characters, and any pair of double quotes among them.
  void SkipToArgument() {
    for (;;) {
      while (pos_ < s_.size() && IsSeparator(s_[pos_])) ++pos_;
      if (s_.compare(pos_, 2, "\"\"") != 0) return;
      pos_ += 2;
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool quoted_ = false;
};

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  Splitter split(commandLine);
  std::vector<std::string> args;
  split.Next();  // the program path
  for (std::string arg = split.Next(); !arg.empty(); arg = split.Next()) {
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace guideline
