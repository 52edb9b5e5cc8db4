include_guard(GLOBAL)
# The X11 backend's label text (text_renderer.h): FreeType and X Render linked; fontconfig,
# HarfBuzz and fribidi only compiled against (their headers), loaded with dlopen when a
# name first needs them. Included by platform/x11/CMakeLists.txt; gives guideline_x11_text.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUIDELINE_GLYPHS REQUIRED IMPORTED_TARGET freetype2 xrender x11)
pkg_check_modules(GUIDELINE_LOADED_HEADERS REQUIRED fontconfig harfbuzz fribidi)

add_library(guideline_x11_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/text_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/complex_text.cpp)
target_include_directories(guideline_x11_text PRIVATE ${GUIDELINE_LOADED_HEADERS_INCLUDE_DIRS})
target_link_libraries(guideline_x11_text PUBLIC guideline_platform PkgConfig::GUIDELINE_GLYPHS
                      PRIVATE ${CMAKE_DL_LIBS})
