// The one-line input prompt: a modal dialog built from an in-memory template.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform::win32 {

// Centred on the screen: the caption, the prompt text, an edit field holding `value`
// (all of it selected, at most `maxLength` UTF-16 units), OK (the default, Enter) and
// Cancel (Esc, or closing the dialog). The edited text on OK, none when cancelled.
// `beforeClosing` runs while the dialog is still there, once its answer is known.
std::optional<std::string> RunInputDialog(std::string_view caption, std::string_view prompt,
                                          std::string_view value, std::size_t maxLength,
                                          NativeHandle owner,
                                          const std::function<void()>& beforeClosing);

}  // namespace platform::win32
