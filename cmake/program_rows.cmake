# program_rows_runner()
# Sets PROGRAM_ROWS_RUNNER to the host's row runner (tests/support): a
# native build builds it as a target of its own; a cross build, whose
# compiler makes programs for another system, builds it with the host's
# compiler as a project of its own.
macro(program_rows_runner)
  if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(program_rows_host ${CMAKE_BINARY_DIR}/program_rows_host)
    ExternalProject_Add(program_rows_host
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/support
      BINARY_DIR ${program_rows_host}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
      BUILD_BYPRODUCTS ${program_rows_host}/program_rows
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
    set(PROGRAM_ROWS_RUNNER ${program_rows_host}/program_rows)
  else()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
    set(PROGRAM_ROWS_RUNNER $<TARGET_FILE:program_rows>)
  endif()
endmacro()

# add_program_rows(NAME ROWS FILE PROGRAM PATH SYSTEM posix|windows|dos
#                  [FIXTURES FOLDER...] [LAUNCHER WORD...] [RUNNER_OPTIONS WORD...]
#                  [PROPERTIES NAME VALUE...])
# One CTest test per row of the rows file, named NAME.ID, each run by the
# host's row runner (PROGRAM_ROWS_RUNNER) with the program started through
# the launcher. The rows are read here, at configure time, and a change to
# the file configures again. A row that does not apply to SYSTEM, or needs
# what the machine lacks, exits 77 with its reason: CTest shows it skipped.
function(add_program_rows name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROWS;PROGRAM;SYSTEM" "FIXTURES;LAUNCHER;RUNNER_OPTIONS;PROPERTIES")
  if(NOT PROGRAM_ROWS_RUNNER)
    message(FATAL_ERROR "add_program_rows: PROGRAM_ROWS_RUNNER names no runner")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_ROWS})
  set(options --rows ${arg_ROWS} --system ${arg_SYSTEM})
  foreach(folder IN LISTS arg_FIXTURES)
    list(APPEND options --fixtures ${folder})
  endforeach()
  foreach(word IN LISTS arg_LAUNCHER)
    list(APPEND options --launcher ${word})
  endforeach()
  list(APPEND options ${arg_RUNNER_OPTIONS})
  file(STRINGS ${arg_ROWS} headers REGEX "^row [^ :]+:")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "^row ([^ :]+):.*" "\\1" id "${header}")
    add_test(NAME ${name}.${id} COMMAND ${PROGRAM_ROWS_RUNNER} --row ${id} ${options} -- ${arg_PROGRAM})
    set_tests_properties(${name}.${id} PROPERTIES SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
  endforeach()
endfunction()

# The rows of one of this build's programs, as this build runs them: on
# Linux directly, in a build for Windows under Wine, whose drive Z: is the
# host's root.
function(add_rows_of program)
  set(fixtures ${CMAKE_CURRENT_SOURCE_DIR}/fixtures ${PROJECT_SOURCE_DIR}/tests/fixtures)
  if(WIN32)
    add_program_rows(${program} ROWS ${CMAKE_CURRENT_SOURCE_DIR}/rows/${program}.rows
      PROGRAM $<TARGET_FILE:${program}> SYSTEM windows FIXTURES ${fixtures}
      LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh RUNNER_OPTIONS --root-drive Z: ${ARGN})
  else()
    add_program_rows(${program} ROWS ${CMAKE_CURRENT_SOURCE_DIR}/rows/${program}.rows
      PROGRAM $<TARGET_FILE:${program}> SYSTEM posix FIXTURES ${fixtures} ${ARGN})
  endif()
endfunction()
