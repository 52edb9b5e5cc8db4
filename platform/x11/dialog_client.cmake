# The client of guideline-dialogs (platform/dialogs): the menu and prompt calls the X11
# backend makes. std and POSIX only; the helper it starts is built with it.
add_library(guideline_dialog_client STATIC ${CMAKE_CURRENT_LIST_DIR}/dialog_process.cpp)
target_include_directories(guideline_dialog_client PUBLIC ${PROJECT_SOURCE_DIR})
add_dependencies(guideline_dialog_client guideline-dialogs)
