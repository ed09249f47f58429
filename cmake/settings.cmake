# Flags shared by every target of the project, carried by one INTERFACE target.
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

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
