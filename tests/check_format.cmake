# The tracked C and C++ sources are as .clang-format writes them. Skipped
# without clang-format 14 (other versions lay some lines out differently) or
# outside a git checkout. To format: clang-format -i FILE.
find_program(clang_format NAMES clang-format-14 clang-format)
if(NOT clang_format)
  message("skipped: no clang-format")
  return()
endif()
execute_process(COMMAND ${clang_format} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
  message("skipped: ${clang_format} is not version 14: ${version}")
  return()
endif()
find_program(git NAMES git)
if(git)
  execute_process(COMMAND ${git} -C ${SOURCE_DIR} ls-files -- "*.cpp" "*.h" "*.c"
                  OUTPUT_VARIABLE files RESULT_VARIABLE status ERROR_QUIET)
endif()
if(NOT git OR NOT status EQUAL 0 OR files STREQUAL "")
  message("skipped: ${SOURCE_DIR} is not a git checkout")
  return()
endif()
string(STRIP "${files}" files)
string(REPLACE "\n" ";" files "${files}")
execute_process(COMMAND ${clang_format} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sources not as .clang-format writes them (clang-format -i FILE mends one)")
endif()
