# Flags shared by every target of the project, carried by one INTERFACE target.
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FUZZ "Build the libFuzzer targets (needs clang)" OFF)

add_library(project_settings INTERFACE)
target_compile_options(project_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(WARNINGS_AS_ERRORS)
  target_compile_options(project_settings INTERFACE -Werror)
endif()
if(SANITIZE)
  target_compile_options(project_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_settings INTERFACE -fsanitize=address,undefined)
endif()
if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FUZZ=ON needs clang++ (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Everything the fuzz targets run is instrumented for coverage and checked by
  # the sanitizers; only the targets themselves link the fuzzer's main
  # (fuzz/CMakeLists.txt).
  target_compile_options(project_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  target_link_options(project_settings INTERFACE -fsanitize=address,undefined)
endif()
