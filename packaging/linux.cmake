# Installing the Linux program, and a .deb of it through CPack. Included from
# platform/x11/CMakeLists.txt, where the guideline target is defined.
include(GNUInstallDirs)

# Debian wants the man page and the changelog compressed, without a time stamp (-n), so
# that the same sources give the same package.
set(GUIDELINE_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
foreach(file guideline.1 changelog)
  add_custom_command(
    OUTPUT ${GUIDELINE_PACKAGING_OUT}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GUIDELINE_PACKAGING_OUT}
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/${file} > ${GUIDELINE_PACKAGING_OUT}/${file}.gz
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${file}
    VERBATIM)
endforeach()
add_custom_target(guideline_compressed_docs ALL
  DEPENDS ${GUIDELINE_PACKAGING_OUT}/guideline.1.gz ${GUIDELINE_PACKAGING_OUT}/changelog.gz)

install(TARGETS guideline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guideline.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guideline.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${GUIDELINE_PACKAGING_OUT}/guideline.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${GUIDELINE_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Who answers for the package: a packager sets their own address.
set(GUIDELINE_PACKAGE_MAINTAINER "guideline authors <guideline@example.org>" CACHE STRING
    "The .deb's Maintainer field")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "guideline")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "always-on-top guide line across the screen")
set(CPACK_PACKAGE_DESCRIPTION
    "One process is one 3-pixel guide line across the screen, horizontal or\n\
vertical, moved by dragging or by the arrow keys along its own axis, with a\n\
small bubble that shows its name and coordinate and a menu to rename or move\n\
it.")
set(CPACK_PACKAGE_CONTACT ${GUIDELINE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GUIDELINE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries (X11, Render, FreeType; Qt 6 for guideline-dialogs) come from dpkg-shlibdeps,
# and Qt's bring fontconfig and HarfBuzz, which the line loads when a name needs them;
# fonts-dejavu-core is the bubble's sans serif where MS Sans Serif is missing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Directories 0755 and files 0644 whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
# Only what install() above names: tests and static libraries install nothing.
include(CPack)
