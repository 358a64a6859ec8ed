# Installed files and the Debian package (scripts/package builds it:
# cmake --build BUILD --target package).
include(GNUInstallDirs)

if(KARVO_UI)
  install(TARGETS karvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS vorlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants a copyright file and a compressed changelog in the package's doc folder.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/karvo)
execute_process(COMMAND date -R -u -d "${KARVO_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE KARVO_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(res/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(karvo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES res/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "OstrelApps <support@ostrelapps.example>")
set(CPACK_PACKAGE_VENDOR OstrelApps)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator program of a borehole-camera measuring unit")
set(CPACK_PACKAGE_DESCRIPTION
  "Drives the winch of the borehole-camera unit over USB, shows the live ring\n"
  "image of the hole wall with depth and rod speed, and records measurement\n"
  "runs to .vorlx record files with a JPEG of the developed image. Includes\n"
  "vorlx, a command-line tool that reads, checks and exports record files,\n"
  "and the udev rule that lets the user at the seat open the unit.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library packages from the binaries' own links (the X11 platform plugin comes
# with libqt6gui6, found there); besides them the fonts the screen is drawn in
# (the face names map to them) and the SVG image and icon plugins, which no
# binary links; Wayland where present. The X RandR library (the display's
# modes) is linked and named as well, so the package says what it reads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-liberation, libqt6svg6, libxcb-randr0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/res/debian/postinst ${CMAKE_SOURCE_DIR}/res/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
