// Text for X properties that must hold UTF-8 (_NET_WM_NAME).
#pragma once

#include <string>
#include <string_view>

namespace platform::x11 {

// `text` with every byte that does not belong to a well-formed UTF-8 sequence replaced
// by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace platform::x11
