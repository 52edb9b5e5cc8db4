// Readable failure messages for the logic's value types.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "logic/line_logic.h"

namespace guideline {

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print; otherwise it falls back to its generic output.
inline void PrintTo(const Move& m, std::ostream* os) {
  *os << (m.edge == Move::Edge::Left ? "Left:=" : "Top:=") << m.value;
}

inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "{Left " << p.Left << ", Top " << p.Top << "}";
}

inline void PrintTo(const Geometry& g, std::ostream* os) {
  *os << "{Left " << g.Left << ", Top " << g.Top << ", Width " << g.Width << ", Height " << g.Height
      << "}";
}

inline void PrintTo(const StartAssignment& a, std::ostream* os) {
  // Indexed by the numeric value of the field, so the names must keep the order of the
  // enumerators.
  static constexpr const char* names[] = {"Color", "Left", "Top", "Width", "Height"};
  *os << names[static_cast<int>(a.field)] << ":=";
  if (a.field == StartAssignment::Field::Color) {
    *os << "rgb(" << int{a.color.r} << "," << int{a.color.g} << "," << int{a.color.b} << ")";
  } else {
    *os << a.value;
  }
}

}  // namespace guideline

// A label for SCOPED_TRACE that shows control characters and bytes above 127.
inline std::string Visible(std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char ch : s) {
    // Where char is signed, 0xFF would be -1 and c >> 4 would index before the table.
    const auto c = static_cast<unsigned char>(ch);
    // The backslash is escaped too, as \x5C, so that text containing \x09 can't be mistaken for a
    // real tab.
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "\"";
}
