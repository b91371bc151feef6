# The page in a native build: the same source tree built again with the
# Emscripten toolchain in <build>/web, each time this build runs (a no-op when
# nothing changed), and installed as share/vesk/web/vesk.html.
set(VESK_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake CACHE FILEPATH
    "Emscripten's CMake toolchain file, for the browser page")
# Debian's emcc finds node-acorn only through NODE_PATH (see `dpkg -L node-acorn`).
set(VESK_NODE_PATH /usr/share/nodejs CACHE PATH "Debian's Node module folder, where node-acorn is")

set(VESK_WEB_BUILD_DIR ${CMAKE_BINARY_DIR}/web)
# The tests open the page from here.
set(VESK_WEB_PAGE ${VESK_WEB_BUILD_DIR}/share/vesk/web/vesk.html CACHE INTERNAL "")
include(ExternalProject)
ExternalProject_Add(vesk-web
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VESK_WEB_BUILD_DIR}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${VESK_NODE_PATH}
                    ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G ${CMAKE_GENERATOR}
                    -DCMAKE_TOOLCHAIN_FILE=${VESK_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
                    -DVESK_BUILD_TESTS=OFF -DVESK_FONT_PSF=${VESK_FONT_PSF}
  BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${VESK_NODE_PATH} ${CMAKE_COMMAND} --build <BINARY_DIR>
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${VESK_WEB_BUILD_DIR}/share/vesk/web/vesk.html
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
install(FILES ${VESK_WEB_BUILD_DIR}/share/vesk/web/vesk.html DESTINATION ${CMAKE_INSTALL_DATADIR}/vesk/web)
