# What an install adds besides the programs and the tables (the man page, the
# desktop entry, the copyright file), and the Debian package built from it.
# The programs install themselves from their folders under src/host.

# Debian keeps man pages compressed; -n leaves the time out so builds repeat.
set(VESK_MAN_GZ ${CMAKE_BINARY_DIR}/docs/vesk.1.gz)
add_custom_command(
  OUTPUT ${VESK_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/vesk.1 > ${VESK_MAN_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/vesk.1
  COMMENT "Compressing the man page")
add_custom_target(vesk-man ALL DEPENDS ${VESK_MAN_GZ})

install(FILES ${VESK_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/vesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design calculator for the emitter-follower voltage regulator")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen program that designs a zener-referenced emitter-follower\n"
    "voltage regulator: from the supply voltage, output voltage, load current and\n"
    "resistor tolerance it works out the zener voltage, the series resistor and the\n"
    "pass transistor, and shows the schematic with its parts. It runs in a terminal\n"
    "or a window, and 'vesk design' prints a design without the screens.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "vesk developers <vesk-devel@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/COPYING)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (from dpkg-dev) works out the library packages the programs need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The design report's circuit check runs ngspice when it is there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ngspice)
include(CPack)
