# The Windows backend (mingw-w64).
target_sources(platform PRIVATE
  src/win32/buffer_sizes_win32.cpp
  src/win32/console_win32.cpp
  src/win32/decimal_win32.cpp
  src/win32/directory_form.cpp
  src/win32/environment_win32.cpp
  src/win32/file_system_win32.cpp
  src/win32/handle_stream.cpp
  src/win32/process_arguments_win32.cpp
  src/win32/process_win32.cpp
  src/win32/screen_win32.cpp
  src/win32/unicode.cpp
)
# A subdirectory is opened relative to its parent's handle, which only the
# native calls offer.
target_link_libraries(platform PRIVATE ntdll)
