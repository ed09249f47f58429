# The one choice of the platform layer's backend: the folder of platform/src
# that renders the services on the system built for. A toolchain file names
# it where the system needs one of its own (cmake/dos-386.cmake: dos);
# otherwise it is Windows or POSIX. Everything that differs by system is a
# file named after the backend: platform/src/<backend>/sources.cmake lists its
# sources, cmake/backend_<backend>.cmake (where there is one) adds what the
# system's programs and tests need beyond the common build.
if(NOT PLATFORM_BACKEND)
  if(WIN32)
    set(PLATFORM_BACKEND win32)
  else()
    set(PLATFORM_BACKEND posix)
  endif()
endif()
# Whether GoogleTest, the test doubles and the fuzz replays can be built for
# the system; a toolchain file for a system without a C library says no.
if(NOT DEFINED PLATFORM_UNIT_TESTS)
  set(PLATFORM_UNIT_TESTS ON)
endif()
message(STATUS "Platform backend: ${PLATFORM_BACKEND}")
