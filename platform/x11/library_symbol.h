#pragma once

#include <dlfcn.h>

namespace platform::x11 {

// Looks up `name` in a library loaded with dlopen (null: not loaded) into `function`;
// whether it is there.
template <typename F>
bool FindSymbol(void* library, const char* name, F& function) {
  function = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
  return function != nullptr;
}

}  // namespace platform::x11
