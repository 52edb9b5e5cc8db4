# Keeps the include graph one way (see docs/architecture.md). Run as
#   cmake -DSOURCE_DIR=<tree> -P cmake/check_layers.cmake
# and fails, naming each offending line, when a layer includes one it may not.
#   values/    standard library only
#   logic/     values/ and the standard library
#   platform/  values/, its own headers, and (backends only) their window system; its
#              top-level headers (the seam) no backend, and no backend another one (the
#              X11 backend reads the dialogs' protocol, which it shares with the helper);
#              an X11 window reaches its backend through window_host.h only
#   ui/        logic/, values/ and the platform seam; no backend, no window system
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(problems "")
# folder, or a pattern of names without .h/.cpp (platform/* is that folder's own files, not
# its subfolders'); regular expression of forbidden include lines
set(rules
  "values|#include +\"(logic|platform|ui)/"
  "values|#include +<(Q|windows|X11/|xcb/)"
  "logic|#include +\"(platform|ui)/"
  "logic|#include +<(Q|windows|X11/|xcb/)"
  "platform|#include +\"(ui|logic)/"
  "platform/*|#include +\"platform/(headless|x11|win32|dialogs)/"
  "platform/headless|#include +\"platform/(x11|win32|dialogs)/"
  "platform/x11|#include +\"platform/(headless|win32|dialogs)/"
  "platform/win32|#include +\"platform/(headless|x11|dialogs)/"
  "platform/dialogs|#include +\"platform/(headless|x11|win32)/"
  "platform/x11/*_window|#include +\"platform/x11/x11_backend\\.h\""
  "ui|#include +\"platform/(headless|win32|x11)/"
  "ui|#include +<(Q|windows|X11/|xcb/)")
# folder; regular expression of an include line that its rules above let through
set(exceptions
  "platform/x11|#include +\"platform/dialogs/dialog_protocol\\.h\"")
foreach(rule IN LISTS rules)
  string(FIND "${rule}" "|" bar)
  string(SUBSTRING "${rule}" 0 ${bar} folder)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${rule}" ${from} -1 pattern)
  if(folder MATCHES "\\*")
    file(GLOB files "${SOURCE_DIR}/${folder}.h" "${SOURCE_DIR}/${folder}.cpp")
  else()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  endif()
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      set(allowed FALSE)
      foreach(exception IN LISTS exceptions)
        string(FIND "${exception}" "|" cut)
        string(SUBSTRING "${exception}" 0 ${cut} where)
        math(EXPR after "${cut} + 1")
        string(SUBSTRING "${exception}" ${after} -1 let)
        if(name MATCHES "^${where}/" AND line MATCHES "${let}")
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        string(APPEND problems "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "A layer includes one it may not:\n${problems}")
endif()
message(STATUS "The include graph is one way")
