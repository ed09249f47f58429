# The tests of a build for Windows are listed at build time by running them
# under Wine, each listing given a few seconds. A new Wine prefix takes about
# as long to make, so it is made, and its server started, here and now.
list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 cross_emulator)
if(cross_emulator MATCHES "wine_run\\.sh$")
  message(STATUS "Readying Wine for the tests")
  execute_process(COMMAND ${cross_emulator} --boot RESULT_VARIABLE cross_wine_result)
  if(NOT cross_wine_result EQUAL 0)
    message(FATAL_ERROR "Wine could not be readied for the tests (${cross_emulator} --boot)")
  endif()
endif()
