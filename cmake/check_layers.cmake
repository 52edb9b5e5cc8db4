# Keeps the include graph one way (see docs/architecture.md). Run as
#   cmake -DSOURCE_DIR=<tree> -P cmake/check_layers.cmake
# and fails, naming each offending line, when a layer includes one it may not.
#   values/    standard library only
#   logic/     values/ and the standard library
#   platform/  values/, its own headers, and (backends only) their window system
#   ui/        logic/, values/ and the platform seam; no backend, no window system
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(problems "")
# folder; regular expression of forbidden include lines
set(rules
  "values|#include +\"(logic|platform|ui)/"
  "values|#include +<(Q|windows|X11/|xcb/)"
  "logic|#include +\"(platform|ui)/"
  "logic|#include +<(Q|windows|X11/|xcb/)"
  "platform|#include +\"(ui|logic)/"
  "ui|#include +\"platform/(headless|win32|x11)/"
  "ui|#include +<(Q|windows|X11/|xcb/)")
foreach(rule IN LISTS rules)
  string(FIND "${rule}" "|" bar)
  string(SUBSTRING "${rule}" 0 ${bar} folder)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${rule}" ${from} -1 pattern)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${file}")
      string(APPEND problems "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "A layer includes one it may not:\n${problems}")
endif()
message(STATUS "The include graph is one way")
