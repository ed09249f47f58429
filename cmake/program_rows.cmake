# program_rows_runner()
# Adds tests/support, the test support library of a build whose GoogleTest
# tests run, and sets PROGRAM_ROWS_RUNNER to the host's row runner: a native
# build builds it as a target of its own; a cross build, whose compiler makes
# programs for another system, builds it with the host's compiler as a
# project of its own.
macro(program_rows_runner)
  if(PLATFORM_UNIT_TESTS)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
  endif()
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
    set(PROGRAM_ROWS_RUNNER $<TARGET_FILE:program_rows>)
  endif()
endmacro()

# rows_that_hold(OUT FILE SYSTEM)
# Sets OUT to the ids of the rows of FILE that hold on SYSTEM: those whose
# `only` lines, their own or of the shared blocks they take in with `with`,
# name SYSTEM if there are any, and whose `skip` lines do not. Only the
# lines that say so are read; the row runner reads the rest.
function(rows_that_hold out file system)
  # A semicolon splits a line into pieces of the list; the pieces after the
  # first begin with none of these words, so they fall out.
  file(STRINGS ${file} lines REGEX "^(row [^ :]+:|shared [^ ]+$|  (only|skip) [^:]+:|  with [^ ]+$)")
  set(block "")
  set(ids "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^row ([^ :]+):")
      set(block "row.${CMAKE_MATCH_1}")
      list(APPEND ids ${CMAKE_MATCH_1})
      set(only_${block} "")
      set(skip_${block} "")
    elseif(line MATCHES "^shared ([^ ]+)$")
      set(block "shared.${CMAKE_MATCH_1}")
      set(only_${block} "")
      set(skip_${block} "")
    elseif(block STREQUAL "")
      continue()
    elseif(line MATCHES "^  (only|skip) ([^:]+):")
      string(REPLACE "," ";" named "${CMAKE_MATCH_2}")
      foreach(one IN LISTS named)
        string(STRIP "${one}" one)
        list(APPEND ${CMAKE_MATCH_1}_${block} ${one})
      endforeach()
    elseif(line MATCHES "^  with ([^ ]+)$")
      list(APPEND only_${block} ${only_shared.${CMAKE_MATCH_1}})
      list(APPEND skip_${block} ${skip_shared.${CMAKE_MATCH_1}})
    endif()
  endforeach()
  set(holding "")
  foreach(id IN LISTS ids)
    set(only "${only_row.${id}}")
    set(skip "${skip_row.${id}}")
    if((only STREQUAL "" OR system IN_LIST only) AND NOT system IN_LIST skip)
      list(APPEND holding ${id})
    endif()
  endforeach()
  set(${out} ${holding} PARENT_SCOPE)
endfunction()

# add_program_rows(NAME ROWS FILE PROGRAM PATH SYSTEM posix|windows|dos
#                  [FIXTURES FOLDER...] [LAUNCHER WORD...] [RUNNER_OPTIONS WORD...]
#                  [PROPERTIES NAME VALUE...])
# One CTest test per row of the rows file that holds on SYSTEM, named
# NAME.ID, each run by the host's row runner (PROGRAM_ROWS_RUNNER) with the
# program started through the launcher. The rows are read here, at
# configure time, and a change to the file configures again. A row that
# needs what the machine lacks exits 77 with its reason: CTest shows it
# skipped.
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
  rows_that_hold(ids ${arg_ROWS} ${arg_SYSTEM})
  foreach(id IN LISTS ids)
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
      LAUNCHER ${PROJECT_SOURCE_DIR}/tests/support/launchers/wine_run.sh RUNNER_OPTIONS --root-drive Z: ${ARGN})
  else()
    add_program_rows(${program} ROWS ${CMAKE_CURRENT_SOURCE_DIR}/rows/${program}.rows
      PROGRAM $<TARGET_FILE:${program}> SYSTEM posix FIXTURES ${fixtures} ${ARGN})
  endif()
endfunction()
