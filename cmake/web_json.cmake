# nlohmann's JSON library for the Emscripten build. It is header-only, but
# Emscripten's compiler must not see the rest of /usr/include (the build
# machine's C library), so the build tree holds an include folder with one
# link, nlohmann -> the installed headers, and only that folder is handed on.
set(VESK_NLOHMANN_DIR /usr/include/nlohmann CACHE PATH "nlohmann's JSON headers (Debian's nlohmann-json3-dev)")
if(NOT EXISTS ${VESK_NLOHMANN_DIR}/json.hpp)
  message(FATAL_ERROR "${VESK_NLOHMANN_DIR}/json.hpp is missing: install Debian's nlohmann-json3-dev")
endif()
set(_vesk_json_root ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_vesk_json_root})
file(CREATE_LINK ${VESK_NLOHMANN_DIR} ${_vesk_json_root}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_vesk_json_root})
