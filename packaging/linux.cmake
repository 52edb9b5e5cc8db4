# Installing the Linux program, and a .deb of it through CPack. Included from
# platform/qt/CMakeLists.txt, where the guideline target is defined.
include(GNUInstallDirs)

install(TARGETS guideline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guideline.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guideline.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "guideline")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "an always-on-top guide line across the screen")
set(CPACK_PACKAGE_DESCRIPTION
    "One process is one 3-pixel guide line across the screen, horizontal or vertical,\n\
moved by dragging or by the arrow keys along its own axis, with a small bubble that\n\
shows its name and coordinate and a menu to rename or move it.")
set(CPACK_PACKAGE_CONTACT "guideline developers <guideline@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries (Qt 6, X11) come from dpkg-shlibdeps; fonts-dejavu-core is the bubble's
# sans serif where MS Sans Serif is missing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
# Only what install() above names: tests and static libraries install nothing.
include(CPack)
