# In a cross build the host's GoogleTest cannot be linked: the project builds
# one for the target from the host's GoogleTest sources, once per build
# folder, and finds it there.
set(cross_googletest_prefix ${CMAKE_BINARY_DIR}/googletest)
# A relative toolchain file is taken from the build folder, else the sources.
set(cross_toolchain ${CMAKE_TOOLCHAIN_FILE})
if(NOT IS_ABSOLUTE ${cross_toolchain})
  if(EXISTS ${CMAKE_BINARY_DIR}/${cross_toolchain})
    set(cross_toolchain ${CMAKE_BINARY_DIR}/${cross_toolchain})
  else()
    set(cross_toolchain ${CMAKE_SOURCE_DIR}/${cross_toolchain})
  endif()
endif()
if(NOT EXISTS ${cross_googletest_prefix}/lib/cmake/GTest/GTestConfig.cmake)
  message(STATUS "Building GoogleTest for ${CMAKE_SYSTEM_NAME} into ${cross_googletest_prefix}")
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build_googletest.sh ${cross_toolchain} ${cross_googletest_prefix}
    OUTPUT_FILE ${CMAKE_BINARY_DIR}/googletest-build.log
    ERROR_FILE ${CMAKE_BINARY_DIR}/googletest-build.log
    RESULT_VARIABLE cross_googletest_result)
  if(NOT cross_googletest_result EQUAL 0)
    message(FATAL_ERROR "GoogleTest for ${CMAKE_SYSTEM_NAME} did not build; see ${CMAKE_BINARY_DIR}/googletest-build.log")
  endif()
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${cross_googletest_prefix})

