# wine_drive_fixture(FIXTURE LETTER...)
# A CTest fixture that maps each drive LETTER: of the Wine prefix to a folder
# of its own, drive-<letter> in the current build folder, before the tests
# that require FIXTURE, and unmaps it after them (wine_run.sh beside this
# file does both).
function(wine_drive_fixture fixture)
  set(wine_run ${PROJECT_SOURCE_DIR}/tests/support/launchers/wine_run.sh)
  foreach(letter IN LISTS ARGN)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/drive-${letter})
    add_test(NAME ${fixture}_map_${letter} COMMAND ${wine_run} --map-drive ${letter}: ${folder})
    add_test(NAME ${fixture}_unmap_${letter} COMMAND ${wine_run} --unmap-drive ${letter}: ${folder})
    set_tests_properties(${fixture}_map_${letter} PROPERTIES FIXTURES_SETUP ${fixture})
    set_tests_properties(${fixture}_unmap_${letter} PROPERTIES FIXTURES_CLEANUP ${fixture})
  endforeach()
endfunction()
