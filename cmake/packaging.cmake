# What an install adds besides the programs and the tables (the man pages, the
# desktop entry, the copyright file, the changelog), and the Debian package
# built from it. The programs install themselves from their folders under src/host.

# The package's Maintainer field and the changelog's signature. Whoever builds
# the package for others sets this to their own name and address.
set(VESK_MAINTAINER "vesk maintainers <maintainers@users.noreply.c-seed-e884dfe8.example>" CACHE STRING
    "Name and address of the Debian package's maintainer")

# The changelog carries the maintainer; Debian keeps it and the man pages
# compressed, and gzip -n leaves the time out so builds repeat.
configure_file(${CMAKE_SOURCE_DIR}/docs/changelog.in ${CMAKE_BINARY_DIR}/docs/changelog @ONLY)
set(VESK_DOC_GZ ${CMAKE_BINARY_DIR}/docs/changelog.gz)
add_custom_command(
  OUTPUT ${VESK_DOC_GZ}
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/docs/changelog > ${VESK_DOC_GZ}
  DEPENDS ${CMAKE_BINARY_DIR}/docs/changelog
  COMMENT "Compressing the changelog")
set(VESK_MAN_GZ)
foreach(page vesk vesk-headless vesk-window)
  set(gz ${CMAKE_BINARY_DIR}/docs/${page}.1.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/${page}.1 > ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}.1
    COMMENT "Compressing the man page of ${page}")
  list(APPEND VESK_MAN_GZ ${gz})
endforeach()
add_custom_target(vesk-man ALL DEPENDS ${VESK_MAN_GZ} ${VESK_DOC_GZ})

install(FILES ${VESK_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/vesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/docs/copyright ${VESK_DOC_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_PACKAGE_CONTACT "${VESK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VESK_MAINTAINER}")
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
