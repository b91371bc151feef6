# Under Emscripten the build's own generators (the font and the resistor
# tables) still have to run on the build machine, so they are compiled with its
# C++ compiler; VESK_FONTGEN and VESK_TABLEGEN name them where a native build
# names its vesk-fontgen and vesk-tablegen targets.
find_program(VESK_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
foreach(tool fontgen tablegen)
  set(exe ${CMAKE_BINARY_DIR}/tools/vesk-${tool})
  set(sources ${CMAKE_SOURCE_DIR}/tools/${tool}.cpp)
  set(libs)
  if(tool STREQUAL "fontgen")
    list(APPEND sources ${CMAKE_SOURCE_DIR}/src/console/cp437.cpp)
    set(libs -lz)
  endif()
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
    COMMAND ${VESK_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}/src ${sources} ${libs} -o ${exe}
    DEPENDS ${sources}
    COMMENT "Building vesk-${tool} for the build machine")
  string(TOUPPER ${tool} name)
  set(VESK_${name} ${exe})
endforeach()
# The font is made in src/console: its library waits for this target.
add_custom_target(vesk-host-tools DEPENDS ${VESK_FONTGEN} ${VESK_TABLEGEN})
